#pragma once

#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"
#include "dodivizod/storage/Xyz/XyzDataAttributes.h"

namespace Vosk::Dodivizod::Storage::Xyz {

/// The measurement of an XYZ file: a surface and nothing else. Each point is a line of its column, its row and its
/// height or "No Data". Points may come in any order, and those that are left out have no data, so only the closing
/// line tells a whole list from a cut one.
class XyzMeasurementElement final : public FormatElement<FixedHeaderMeasurementElement, XyzDataAttributes> {
public:
    using FormatElement::FormatElement;

private:
    using FormatElement::ReadDataWindow;
    void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const override;
    void ValidateForWrite(const MeasurementData& data) const override;
    void UpdateHeader(const MeasurementData& data) override;
    void WriteBlocks(const MeasurementData& data, OutputStream& out) override;
};

}  // namespace Vosk::Dodivizod::Storage::Xyz
