#include "dodivizod/storage/FixedHeader/ValueRules.h"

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

}  // namespace Vosk::Dodivizod::Storage
