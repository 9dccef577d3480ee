#include "dodivizod/storage/Platform/LocalTime.h"

#include <ctime>
#include <limits>
#include <mutex>

namespace Vosk::Dodivizod::Storage {
namespace {

constexpr int firstYear = 1900;

// tzset rewrites the variables that describe the zone, and the C library does not guard their readers.
std::mutex zoneMutex;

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
    if (local.year < 0 || local.month < 0) return std::nullopt;
    std::tm parts{};
    parts.tm_year = local.year - firstYear;
    parts.tm_mon = local.month - 1;
    parts.tm_mday = local.day;
    parts.tm_hour = local.hour;
    parts.tm_min = local.minute;
    parts.tm_sec = local.second;
    parts.tm_isdst = -1;
    parts.tm_wday = -1;  // Set on success only, whereas the answer -1 is also a valid time.

    const std::scoped_lock lock(zoneMutex);
    const std::time_t seconds = std::mktime(&parts);
    return parts.tm_wday >= 0 ? std::optional<std::int64_t>(seconds) : std::nullopt;
}

std::int16_t MinutesWestOfUtc() {
    const std::scoped_lock lock(zoneMutex);
    tzset();
    return static_cast<std::int16_t>(timezone / 60);
}

}  // namespace Vosk::Dodivizod::Storage
