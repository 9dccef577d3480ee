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
};

constexpr std::size_t dateLength = 12;
constexpr auto parts = std::to_array<DatePart>({{&LocalTime::month, 2},
                                                {&LocalTime::day, 2},
                                                {&LocalTime::year, 4},
                                                {&LocalTime::hour, 2},
                                                {&LocalTime::minute, 2}});

}  // namespace

std::optional<TimeStampRecord> ParseSdfDate(std::string_view text) {
    if (text.empty() || text.size() > dateLength) return std::nullopt;
    LocalTime date;
    for (const auto& [member, digits] : parts) {
        int value = 0;
        for (const char c : text.substr(0, digits)) {
            if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
        }
        date.*member = value;
        text.remove_prefix(std::min(digits, text.size()));
    }
    const std::optional<std::int64_t> time = FromLocalTime(date);
    return time ? std::optional(MakeTimeStamp(*time)) : std::nullopt;
}

std::optional<std::string> FormatSdfDate(const TimeStampRecord& stamp) {
    const std::optional<LocalTime> date = ToLocalTime(stamp.time);
    if (!date || date->year < 0 || date->year > 9999) return std::nullopt;
    std::string text;
    for (const auto& [member, digits] : parts) {
        const std::string number = std::to_string((*date).*member);
        text.append(digits - number.size(), '0').append(number);
    }
    return text;
}

}  // namespace Vosk::Dodivizod::Storage::Sdf
