#include "dodivizod/storage/FixedHeader/ValueRules.h"

#include <algorithm>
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

void RequirePixelsWithinResolution(std::string_view item, const FrameBuffer& frames) {
    const int top = frames.GetMaxValue();
    // Then no pixel of the buffer's width lies above it.
    if (frames.GetBytesPerPixel() == 1 || top == std::numeric_limits<std::uint16_t>::max()) return;
    int highest = 0;
    ForEachRow(frames, [&](auto row) {
        if (!row.empty()) highest = std::max<int>(highest, std::ranges::max(row));
    });
    RequireInRange(item, highest, 0, top);
}

}  // namespace Vosk::Dodivizod::Storage
