#pragma once

#include "dodivizod/storage/Classic/ClassicMeasurementElement.h"
#include "dodivizod/storage/Legacy/LegacyDatDataAttributes.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// A measurement of a classic data file. Its blocks are big-endian: 16 bits for a pixel, whatever the frames'
/// resolution, and 32 for a phase count.
class LegacyMeasurementElement final
    : public Classic::ClassicMeasurementElement<LegacyDatDataAttributes, ScaleAndRound<std::int32_t>> {
public:
    using ClassicMeasurementElement::ClassicMeasurementElement;

private:
    void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const override;
    void ReadDataWindow(const ItemRead<IntMatrix2D>& read) const override;
    void ReadDataWindow(const ItemRead<FrameBuffer>& read) const override;
    void WriteBlocks(const MeasurementData& data, OutputStream& out) override;

    /// The first stored intensity that lies beyond the header's range.
    std::uint16_t IntensityLimit() const;
};

}  // namespace Vosk::Dodivizod::Storage::Legacy
