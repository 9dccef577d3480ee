#include "dodivizod/storage/Legacy/LegacyMeasurementElement.h"

#include <limits>

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

using Classic::noIntensity;
using Classic::noPhase;

constexpr std::endian big = std::endian::big;

template <class Matrix>
bool HasCells(const Matrix* matrix) {
    return matrix != nullptr && !matrix->IsEmpty();
}

}  // namespace

void LegacyMeasurementElement::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    read.FromBinary<std::int32_t, big>(ScaleBelowLimit<std::int32_t>{noPhase, read.scale, read.target.NoData()});
}

void LegacyMeasurementElement::ReadDataWindow(const ItemRead<IntMatrix2D>& read) const {
    read.FromBinary<std::uint16_t, big>(
        ScaleBelowLimit<std::uint16_t, std::int32_t>{IntensityLimit(), read.scale, read.target.NoData()});
}

void LegacyMeasurementElement::ReadDataWindow(const ItemRead<FrameBuffer>& read) const {
    read.FromBinary<std::uint16_t, big>(
        RaisePixel(read, read.target.GetBytesPerPixel() == 1 ? IntensityLimit() : noIntensity));
}

void LegacyMeasurementElement::ValidateForWrite(const MeasurementData& data) const {
    if (!HasCells(data.surface)) return;
    RequireHeightConverter(*data.surface);
    RequireLateralAxes(*data.surface);
}

void LegacyMeasurementElement::UpdateHeader(const MeasurementData& data) {
    LegacyDatDataAttributes& header = Header();
    header.UpdateHeaderFromSurface(data.surface);
    header.UpdateHeaderFromIntensity(data.intensity);
    if (data.frameBuffer != nullptr) header.UpdateHeaderFromFrameBuffer(*data.frameBuffer);
    header.UpdateBlockSizes();

    if (HasCells(data.intensity))
        RequireStorable(names::intensity, PeakValley::Calculate(*data.intensity), IntensityRule(*data.intensity), 0,
                        noIntensity);
    if (HasCells(data.surface))
        RequireStorable(names::surface, PeakValley::Calculate(*data.surface), PhaseRule(*data.surface),
                        std::numeric_limits<std::int32_t>::min(), noPhase - 1);
}

void LegacyMeasurementElement::WriteBlocks(const MeasurementData& data, OutputStream& out) {
    if (HasCells(data.intensity))
        WriteBinaryBlock<std::uint16_t, big>(out, *data.intensity, IntensityRule(*data.intensity));
    if (HasCells(data.frameBuffer)) WriteBinaryBlock<std::uint16_t, big>(out, *data.frameBuffer);
    if (HasCells(data.surface)) WriteBinaryBlock<std::int32_t, big>(out, *data.surface, PhaseRule(*data.surface));
}

std::uint16_t LegacyMeasurementElement::IntensityLimit() const {
    const auto range = Header().Get<std::uint16_t>("ac_range");
    return range > 0 && range < noIntensity ? static_cast<std::uint16_t>(range + 1) : noIntensity;
}

ScaleAndRound<std::int32_t> LegacyMeasurementElement::PhaseRule(const DoubleMatrix2D& surface) const {
    return {GetWriteScale(names::surface, surface), noPhase};
}

ScaleAndTruncate<std::uint16_t, std::int32_t> LegacyMeasurementElement::IntensityRule(
    const IntMatrix2D& intensity) const {
    return {GetWriteScale(names::intensity, intensity), intensity.NoData(), noIntensity};
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
