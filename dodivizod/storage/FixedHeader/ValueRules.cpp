#include "dodivizod/storage/FixedHeader/ValueRules.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"

namespace Vosk::Dodivizod::Storage {

void RequireInRange(std::string_view item, double scaled, std::int64_t lowest, std::int64_t highest) {
    const double stored = std::trunc(scaled);
    if (stored >= static_cast<double>(lowest) && stored <= static_cast<double>(highest)) return;
    throw Failure(StatusCode::WriteFailed, "A value of " + std::string(item) + " would be stored as " +
                                               FormatGeneral(stored, 12) + "; the format holds " +
                                               std::to_string(lowest) + " to " + std::to_string(highest));
}

void RequirePixelsAtMost(std::string_view item, std::span<const std::uint16_t> pixels, std::uint16_t top) {
    // With a top of all ones below some bit, a pixel above it sets a bit above them: the bits of all pixels
    // together, which the compiler gathers in vectors, tell without a comparison each.
    if (std::has_single_bit(top + 1U)) {
        unsigned bits = 0;
        for (const std::uint16_t pixel : pixels) bits |= pixel;
        if ((bits & ~unsigned{top}) == 0) return;
    }
    if (pixels.empty()) return;
    RequireInRange(item, std::ranges::max(pixels), 0, top);
}

}  // namespace Vosk::Dodivizod::Storage
