#pragma once

#include "dodivizod/storage/FixedHeader/SingleMeasurementFiler.h"
#include "dodivizod/storage/Xyz/XyzMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::Xyz {

/// The "XYZ" filer: one surface as a text header and a list of points.
class XyzDataFiler final : public SingleMeasurementFiler<XyzMeasurementElement> {
private:
    bool Recognises(TextReader& start) const override { return Classic::FindTextFormat(start, xyzVersions) != nullptr; }
};

}  // namespace Vosk::Dodivizod::Storage::Xyz
