/*
 * Converts the big-endian blocks of a classic measurement to and from heights, intensities and
 * frames. The reads take their scale from the item and, for intensities and 8-bit frames, a limit
 * from the header's ac_range. WriteBlocks puts the intensity data before the phase data, where the
 * header class looks for them.
 */
#include "dodivizod/storage/Legacy/LegacyMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

using Classic::HasCells;
using Classic::noIntensity;

// Fixed for reads and writes alike, unlike in SWLI files, where the version decides.
constexpr std::endian big = std::endian::big;

}  // namespace

void LegacyMeasurementElement::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    read.FromBinary<std::int32_t, big>(HeightRule(read));
}

void LegacyMeasurementElement::ReadDataWindow(const ItemRead<IntMatrix2D>& read) const {
    read.FromBinary<std::uint16_t, big>(
        ScaleBelowLimit<std::uint16_t, std::int32_t>{IntensityLimit(), read.scale, read.target.NoData()});
}

// The file has 16 bits per pixel even for one-byte frames, and only those use the header's range
// as their limit.
void LegacyMeasurementElement::ReadDataWindow(const ItemRead<FrameBuffer>& read) const {
    read.FromBinary<std::uint16_t, big>(
        RaisePixel(read, read.target.GetBytesPerPixel() == 1 ? IntensityLimit() : noIntensity));
}

void LegacyMeasurementElement::WriteBlocks(const MeasurementData& data, OutputStream& out) {
    if (HasCells(data.intensity))
        WriteBinaryBlock<std::uint16_t, big>(out, *data.intensity, IntensityRule(*data.intensity));
    if (HasCells(data.frameBuffer))
        WriteBinaryBlock<std::uint16_t, big>(out, *data.frameBuffer,
                                             PixelWithinResolution(names::frameBuffer, *data.frameBuffer));
    // Must come last: LegacyDatDataAttributes finds the surface by skipping ac_n_bytes of
    // intensity data.
    if (HasCells(data.surface)) WriteBinaryBlock<std::int32_t, big>(out, *data.surface, CountRule(*data.surface));
}

std::uint16_t LegacyMeasurementElement::IntensityLimit() const {
    const auto range = Header().Get<std::uint16_t>("ac_range");
    // A range of 255 gives the limit 256. A range of 0, or one not below noIntensity, falls back
    // to noIntensity itself.
    return range > 0 && range < noIntensity ? static_cast<std::uint16_t>(range + 1) : noIntensity;
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
