#pragma once

#include "dodivizod/storage/Ascii/AsciiMeasurementElement.h"
#include "dodivizod/storage/FixedHeader/SingleMeasurementFiler.h"

namespace Vosk::Dodivizod::Storage::Ascii {

/// The "Ascii" filer: one measurement as a text header, a block of intensities and a block of phase counts.
class AsciiDataFiler final : public SingleMeasurementFiler<AsciiMeasurementElement> {
public:
    AsciiDataFiler() : SingleMeasurementFiler({2, 0, 0}) {}

private:
    bool Recognises(TextReader& start) const override {
        return Classic::FindTextFormat(start, asciiVersions) != nullptr;
    }
};

}  // namespace Vosk::Dodivizod::Storage::Ascii
