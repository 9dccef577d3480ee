#pragma once

#include "dodivizod/storage/CodeV/CodeVMeasurementElement.h"
#include "dodivizod/storage/FixedHeader/SingleMeasurementFiler.h"

namespace Vosk::Dodivizod::Storage::CodeV {

/// The "CodeV" filer, for CODE V's interferogram grid: a text file of comment lines, a title, a parameter line and
/// one surface as whole counts.
class CodeVDataFiler final : public SingleMeasurementFiler<CodeVMeasurementElement> {
private:
    bool Recognises(TextReader& start) const override;
};

}  // namespace Vosk::Dodivizod::Storage::CodeV
