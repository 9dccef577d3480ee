#include "dodivizod/storage/Platform/LocalTime.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <mutex>

namespace Vosk::Dodivizod::Storage {
namespace {

constexpr int firstYear = 1900;
constexpr std::int64_t secondsPerDay = 86400;

// tzset rewrites the variables that describe the zone, and the C library does not guard their readers.
std::mutex zoneMutex;

/// The zone's offset at `time` in seconds, as the zone's rules set it. The caller holds `zoneMutex`.
std::optional<std::int64_t> OffsetEastOfUtc(std::int64_t time) {
    const std::time_t seconds = time;
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) return std::nullopt;
    return parts.tm_gmtoff;
}

}  // namespace

std::optional<LocalTime> ToLocalTime(std::int64_t time) {
    const std::scoped_lock lock(zoneMutex);
    tzset();
    const std::time_t seconds = time;
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) return std::nullopt;
    if (parts.tm_year > std::numeric_limits<int>::max() - firstYear) return std::nullopt;
    return LocalTime{
        parts.tm_year + firstYear, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
        parts.tm_isdst > 0};
}

std::optional<std::int64_t> FromLocalTime(const LocalTime& local) {
    using namespace std::chrono;
    const auto inRange = [](int value, int first, int last) { return value >= first && value <= last; };
    if (!inRange(local.year, static_cast<int>(year::min()), static_cast<int>(year::max())) ||
        !inRange(local.month, 1, 12) || !inRange(local.day, 1, 31))
        return std::nullopt;
    const year_month_day date(year(local.year), month(static_cast<unsigned>(local.month)),
                              day(static_cast<unsigned>(local.day)));
    if (!date.ok() || !inRange(local.hour, 0, 23) || !inRange(local.minute, 0, 59) || !inRange(local.second, 0, 59))
        return std::nullopt;
    // The wall clock read as if it were UTC; the time lies one of the zone's offsets before it.
    const std::int64_t asUtc = static_cast<std::int64_t>(sys_days(date).time_since_epoch().count()) * secondsPerDay +
                               std::int64_t{local.hour} * 3600 + std::int64_t{local.minute} * 60 + local.second;

    // No zone changes its offset twice within a day, so the offsets a day before and a day after are all that the
    // wall clock may stand for. One that holds at its own time gives a time that the clock shows.
    const std::scoped_lock lock(zoneMutex);
    tzset();
    std::optional<std::int64_t> first;
    for (const std::int64_t probe : {asUtc - secondsPerDay, asUtc + secondsPerDay}) {
        const std::optional<std::int64_t> offset = OffsetEastOfUtc(probe);
        if (!offset) continue;
        const std::int64_t time = asUtc - *offset;
        if (OffsetEastOfUtc(time) == offset && (!first || time < *first)) first = time;
    }
    return first;
}

std::int16_t MinutesWestOfUtc() {
    const std::scoped_lock lock(zoneMutex);
    tzset();
    return static_cast<std::int16_t>(timezone / 60);
}

}  // namespace Vosk::Dodivizod::Storage
