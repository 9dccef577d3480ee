#pragma once

#include "dodivizod/storage/FixedHeaderMeasurementElement.h"
#include "dodivizod/storage/Legacy/LegacyDatDataAttributes.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// A measurement of a classic data file. Its blocks are big-endian: 16 bits for a pixel, whatever the frames'
/// resolution, and 32 for a phase count.
class LegacyMeasurementElement final : public FormatElement<FixedHeaderMeasurementElement, LegacyDatDataAttributes> {
public:
    using FormatElement::FormatElement;

private:
    void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const override;
    void ReadDataWindow(const ItemRead<IntMatrix2D>& read) const override;
    void ReadDataWindow(const ItemRead<FrameBuffer>& read) const override;
    void ValidateForWrite(const MeasurementData& data) const override;
    void UpdateHeader(const MeasurementData& data) override;
    void WriteBlocks(const MeasurementData& data, OutputStream& out) override;

    /// The first stored intensity that lies beyond the header's range.
    std::uint16_t IntensityLimit() const;
    ScaleAndRound<std::int32_t> PhaseRule(const DoubleMatrix2D& surface) const;
    ScaleAndTruncate<std::uint16_t, std::int32_t> IntensityRule(const IntMatrix2D& intensity) const;
};

}  // namespace Vosk::Dodivizod::Storage::Legacy
