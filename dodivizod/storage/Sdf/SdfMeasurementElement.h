#pragma once

#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"
#include "dodivizod/storage/Sdf/SdfDataAttributes.h"

namespace Vosk::Dodivizod::Storage::Sdf {

/// The measurement of an SDF file: a surface without holes, as decimal numbers that the header's Z scale turns into
/// metres. They are written one to a line, and read with any white space between them.
class SdfMeasurementElement final : public FormatElement<FixedHeaderMeasurementElement, SdfDataAttributes> {
public:
    using FormatElement::FormatElement;

private:
    double MatchUnits(AxisUnits& matrix, const StoredUnits& stored) const override;
    void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const override;
    void ValidateForWrite(const MeasurementData& data) const override;
    void UpdateHeader(const MeasurementData& data) override;
    void WriteBlocks(const MeasurementData& data, OutputStream& out) override;

    /// From the surface's values to the stored numbers.
    double WriteFactor(const DoubleMatrix2D& surface) const;
};

}  // namespace Vosk::Dodivizod::Storage::Sdf
