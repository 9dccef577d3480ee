// The date of the software that wrote a file, which the header holds as the C library's `ctime` would print it.

#include <algorithm>
#include <array>
#include <cstdio>

#include "dodivizod/storage/Classic/DisplayAttributes.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/FixedHeader/TimeStamp.h"
#include "dodivizod/storage/Platform/LocalTime.h"

namespace Vosk::Dodivizod::Storage::Classic {
namespace {

// `SetDate` indexes this with the result of `DayOfWeek`, so the order must match that function's
// numbering, with Sunday as 0.
constexpr std::array weekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t nameLength = 3;

/// Nothing unless the text gives a month by its name, a day, a time and a year.
std::optional<LocalTime> ParseDate(std::string_view text) {
    // Takes a number and the separator after it off the front of `text`. The target is written
    // only if both are there; with the default separator, any text may follow.
    const auto number = [&](int& target, std::string_view after = {}) {
        const std::optional<int> value = ConsumeNumber<int>(text);
        if (!value || !text.starts_with(after)) return false;
        text.remove_prefix(after.size());
        target = *value;
        return true;
    };
    LocalTime date;
    // The weekday is dropped unchecked, since the date follows from the other parts.
    ConsumeWord(text, nameLength);
    const std::string_view monthName = ConsumeWord(text, nameLength);
    const auto* const month =
        std::ranges::find_if(months, [&](const char* name) { return EqualsIgnoringCase(name, monthName); });
    if (month == months.end()) return std::nullopt;
    // Months count from 1 in a `LocalTime` but from 0 in the table: "Jul" is found at 6 and
    // becomes 7. `SetDate` subtracts the 1 again.
    date.month = static_cast<int>(month - months.begin()) + 1;
    if (!number(date.day) || !number(date.hour, ":") || !number(date.minute, ":") || !number(date.second))
        return std::nullopt;
    if (number(date.year)) return date;

    // In "Tue Jul 14 14:05:00 EDT 2009" the first try for a year meets "EDT" and fails; the second
    // succeeds once that word is gone.
    ConsumeWord(text, nameLength);  // Some writers put the time zone before the year.
    return number(date.year) ? std::optional(date) : std::nullopt;
}

// A text that is no date, or a date without a time stamp, gives an empty value instead of an
// exception, so a file with an odd date can still be shown.
AttributeValue GetDate(const FixedHeaderDataAttributes& header, std::string_view field) {
    const std::optional<LocalTime> date = ParseDate(header.Get<std::string>(field));
    const std::optional<TimeStampRecord> stamp = date ? StampOfLocalDate(*date) : std::nullopt;
    return stamp ? AttributeValue(*stamp) : AttributeValue();
}

void SetDate(FixedHeaderDataAttributes& header, std::string_view field, const AttributeValue& value) {
    const auto& stamp = std::get<TimeStampRecord>(value);
    const std::optional<LocalTime> date = StorableLocalDate(stamp, DateResolution::Seconds);
    if (!date) throw DoesNotFit(field, "The time " + std::to_string(stamp.time));
    std::array<char, 64> text{};
    // The names come from the tables above, not from the C library, so the locale cannot change
    // the stored text. `%2d` pads the day with a blank, as `ctime` does: "Jul  4".
    std::snprintf(text.data(), text.size(), "%s %s %2d %02d:%02d:%02d %d",
                  weekdays[static_cast<std::size_t>(DayOfWeek(date->year, date->month, date->day))],
                  months[static_cast<std::size_t>(date->month - 1)], date->day, date->hour, date->minute, date->second,
                  date->year);
    header.Set(field, std::string(text.data()));
}

}  // namespace

constexpr CustomAttribute softwareDate{GetDate, SetDate};

}  // namespace Vosk::Dodivizod::Storage::Classic
