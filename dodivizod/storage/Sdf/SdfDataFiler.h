#pragma once

#include "dodivizod/storage/FixedHeader/SingleMeasurementFiler.h"
#include "dodivizod/storage/Sdf/SdfMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::Sdf {

/// The "SDF" filer, for the text variant of the surface data file, which begins with an "a". The binary variant
/// begins with a "b" and is not read.
class SdfDataFiler final : public SingleMeasurementFiler<SdfMeasurementElement> {
private:
    bool Recognises(TextReader& start) const override {
        const bool isText = EqualsIgnoringCase(start.Lookahead().substr(0, 1), "a");
        if (!start.SkipLine()) throw Failure(StatusCode::ShortRead, "The file ends inside its first line");
        return isText;
    }
};

}  // namespace Vosk::Dodivizod::Storage::Sdf
