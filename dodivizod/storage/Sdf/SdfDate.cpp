#include "dodivizod/storage/Sdf/SdfDate.h"

#include <algorithm>
#include <array>

#include "dodivizod/storage/FixedHeader/TimeStamp.h"
#include "dodivizod/storage/Platform/LocalTime.h"

namespace Vosk::Dodivizod::Storage::Sdf {
namespace {

struct DatePart {
    int LocalTime::*member;
    std::size_t digits;
    /// Whether a date that lacks this part is no date at all. The time of day may be left out; the month, the day
    /// and the year may not.
    bool needed;
};

constexpr auto parts = std::to_array<DatePart>({{&LocalTime::month, 2, true},
                                                {&LocalTime::day, 2, true},
                                                {&LocalTime::year, 4, true},
                                                {&LocalTime::hour, 2, false},
                                                {&LocalTime::minute, 2, false}});

/// The number that the digits in `place` make; nothing when it is empty or holds anything but digits, since a
/// separator or a letter shifts every part behind it out of its places.
std::optional<int> DigitsIn(std::string_view place) {
    if (place.empty()) return std::nullopt;
    int value = 0;
    for (const char c : place) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<TimeStampRecord> ParseSdfDate(std::string_view text) {
    LocalTime date;
    for (const auto& [member, digits, needed] : parts) {
        const std::optional<int> value = DigitsIn(text.substr(0, digits));
        if (!value && needed) return std::nullopt;
        date.*member = value.value_or(0);
        text.remove_prefix(std::min(digits, text.size()));
    }
    return StampOfLocalDate(date);
}

std::optional<std::string> FormatSdfDate(const TimeStampRecord& stamp) {
    const std::optional<LocalTime> date = StorableLocalDate(stamp, DateResolution::Minutes);
    if (!date) return std::nullopt;
    std::string text;
    for (const auto& [member, digits, needed] : parts) {
        const std::string number = std::to_string((*date).*member);
        text.append(digits - number.size(), '0').append(number);
    }
    return text;
}

}  // namespace Vosk::Dodivizod::Storage::Sdf
