#include "dodivizod/storage/Hdf5/IntensityForms.h"

#include <algorithm>
#include <cstdint>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

/// The two have the same window.
template <class To, class From, class Convert>
void CopyWindowWithNoData(DataWindow2D<To> target, const DataWindow2D<From>& source, Convert convert) {
    for (int row = 0; row < target.Height(); ++row) {
        std::ranges::transform(source.Row(row), target[row], [&](From value) {
            return source.IsDataValid(value) ? static_cast<To>(convert(value)) : target.NoData();
        });
    }
}

template <class Action>
void WithFirstFrame(const FrameBuffer& frameBuffer, Action action) {
    if (frameBuffer.GetBytesPerPixel() == 1) return action(frameBuffer.GetFrame<std::uint8_t>(0, frameBuffer));
    action(frameBuffer.GetFrame<std::uint16_t>(0, frameBuffer));
}

}  // namespace

void MakeFrameFromIntensity(const IntMatrix2D& intensity, FrameBuffer& frameBuffer) {
    const PeakValley extremes = PeakValley::Calculate(intensity);
    const auto shift = static_cast<std::int64_t>(std::max(-extremes.valley, 0.0));
    const std::int64_t largest = static_cast<std::int64_t>(extremes.peak) + shift;
    // The frame's highest value means no data, so the peak lies below it: in the narrowest resolution that has room
    // for it, or scaled down to just short of it where none has.
    int bits = ElementRes::Resolution8;
    while (bits < ElementRes::Resolution16 && largest >= (1 << bits) - 1) bits += 2;
    Check(frameBuffer.ReAllocate(static_cast<ElementRes>(bits), intensity, 1));

    const std::int64_t highest = frameBuffer.GetMaxValue();
    const auto toPixel = [&](std::int32_t value) {
        return largest < highest ? value + shift : (value + shift) * (highest - 1) / largest;
    };
    WithFirstFrame(frameBuffer, [&](auto frame) { CopyWindowWithNoData(frame, intensity, toPixel); });
}

void MakeIntensityFromFrame(const FrameBuffer& frameBuffer, IntMatrix2D& intensity) {
    Check(intensity.Resize(frameBuffer));
    WithFirstFrame(frameBuffer, [&](auto frame) { CopyWindowWithNoData(intensity, frame, std::identity()); });
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
