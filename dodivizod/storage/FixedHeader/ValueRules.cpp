#include "dodivizod/storage/FixedHeader/ValueRules.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/FixedHeader/OutputStream.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"

namespace Vosk::Dodivizod::Storage {

void RequireInRange(std::string_view item, double scaled, std::int64_t lowest, std::int64_t highest) {
    const double stored = std::trunc(scaled);
    if (stored >= static_cast<double>(lowest) && stored <= static_cast<double>(highest)) return;
    throw Failure(StatusCode::WriteFailed, "A value of " + std::string(item) + " would be stored as " +
                                               FormatGeneral(stored, 12) + "; the format holds " +
                                               std::to_string(lowest) + " to " + std::to_string(highest));
}

namespace {

/// Whether no pixel of 16-bit `frames` has a bit set outside `allowed`. The bits of all pixels together, which the
/// compiler gathers in vectors, tell without a comparison each.
bool PixelsWithinBits(const FrameBuffer& frames, unsigned allowed) {
    for (int index = 0; index < frames.GetNumberOfFrames(); ++index) {
        const DataWindow2D<std::uint16_t> frame = frames.GetFrame<std::uint16_t>(index, frames);
        unsigned bits = 0;
        for (int row = 0; row < frame.Height(); ++row) {
            for (const std::uint16_t pixel : frame.Row(row)) bits |= pixel;
        }
        if ((bits & ~allowed) != 0) return false;
    }
    return true;
}

}  // namespace

void RequirePixelsWithinResolution(std::string_view item, const FrameBuffer& frames) {
    const int top = frames.GetMaxValue();
    // Then no pixel of the buffer's width lies above it.
    if (frames.GetBytesPerPixel() == 1 || top == std::numeric_limits<std::uint16_t>::max()) return;
    // A top value of all ones below some bit is the common case: then a pixel above it sets a bit above them.
    if (std::has_single_bit(static_cast<unsigned>(top) + 1U) && PixelsWithinBits(frames, static_cast<unsigned>(top)))
        return;
    int highest = 0;
    ForEachRow(frames, [&](auto row) {
        if (!row.empty()) highest = std::max<int>(highest, std::ranges::max(row));
    });
    RequireInRange(item, highest, 0, top);
}

}  // namespace Vosk::Dodivizod::Storage
