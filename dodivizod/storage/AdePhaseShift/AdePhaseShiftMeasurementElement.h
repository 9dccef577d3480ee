#pragma once

#include "dodivizod/storage/AdePhaseShift/AdePhaseShiftDataAttributes.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {

/// A measurement that is only a surface; an intensity or frames given with it are passed over. Its samples are
/// little-endian, and their type's largest value marks a point without data.
class AdePhaseShiftMeasurementElement final
    : public FormatElement<FixedHeaderMeasurementElement, AdePhaseShiftDataAttributes> {
public:
    using FormatElement::FormatElement;

private:
    using FormatElement::ReadDataWindow;

    void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const override;
    void ValidateForWrite(const MeasurementData& data) const override { RequireSurfaceInWaves(data); }
    void UpdateHeader(const MeasurementData& data) override;
    void WriteBlocks(const MeasurementData& data, OutputStream& out) override;

    /// From the surface's values to samples, by the header as it will be read back.
    double CountsPerUnit(const DoubleMatrix2D& surface) const;
};

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
