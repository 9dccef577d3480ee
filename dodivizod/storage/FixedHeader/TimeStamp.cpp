/*
 * Times in seconds are turned into stamp records and local dates, and back. Both ways go through
 * `ToLocalTime` and `FromLocalTime`, which answer nothing where there is no counterpart.
 * `StorableLocalDate` proves a date by reading it back through `StampOfLocalDate`, so the two must
 * keep the same rules.
 */
#include "dodivizod/storage/FixedHeader/TimeStamp.h"

#include <chrono>
#include <utility>

namespace Vosk::Dodivizod::Storage {
namespace {

constexpr int lastYear = 9999;

bool IsStorableYear(int year) { return year >= 0 && year <= lastYear; }

}  // namespace

TimeStampRecord MakeTimeStamp(std::int64_t time) {
    const std::optional<LocalTime> local = ToLocalTime(time);
    const bool daylight = local && IsDaylightSavingTime(local->year, local->month, local->day);
    return {time, 0, MinutesWestOfUtc(), daylight ? std::int16_t{1} : std::int16_t{0}};
}

std::optional<TimeStampRecord> StampOfLocalDate(const LocalTime& date) {
    if (!IsStorableYear(date.year)) return std::nullopt;
    const std::optional<std::int64_t> time = FromLocalTime(date);
    return time ? std::optional(MakeTimeStamp(*time)) : std::nullopt;
}

std::optional<LocalTime> StorableLocalDate(const TimeStampRecord& stamp, DateResolution resolution) {
    std::optional<LocalTime> date = ToLocalTime(stamp.time);
    if (!date) return std::nullopt;
    std::int64_t kept = stamp.time;
    if (resolution == DateResolution::Minutes) {
        // The expected time loses the same seconds as the date: 10:15:42 must read back as
        // 10:15:00, not as the original time.
        kept -= date->second;
        date->second = 0;
    }
    const std::optional<TimeStampRecord> readBack = StampOfLocalDate(*date);
    return readBack && readBack->time == kept ? date : std::nullopt;
}

TimeStampRecord CurrentTimeStamp() {
    using namespace std::chrono;
    // One reading of the clock gives both the seconds and the milliseconds, so they belong to the
    // same moment.
    const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::optional<LocalTime> local = ToLocalTime(now / 1000);
    return {now / 1000, static_cast<std::uint16_t>(now % 1000), MinutesWestOfUtc(),
            local && local->daylightSaving ? std::int16_t{1} : std::int16_t{0}};
}

int DayOfWeek(int year, int month, int day) {
    // The calendar repeats every 400 years, which brings any year into the range of std::chrono.
    const std::chrono::year_month_day date = std::chrono::year(year % 400 + 2000) / month / day;
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
}

bool IsDaylightSavingTime(int year, int month, int day) {
    if (year < 1966) return false;
    const auto sundayFrom = [year](int inMonth, int earliestDay) {
        // The first Sunday on or after `earliestDay`. 8 March 2024 is a Friday, 5, so 2 days are
        // added and the result is 10 March. The outer remainder makes a Sunday add 0 instead of 7.
        return std::pair(inMonth, earliestDay + (7 - DayOfWeek(year, inMonth, earliestDay)) % 7);
    };
    const std::pair start = year < 2007 ? sundayFrom(4, 1) : sundayFrom(3, 8);
    // October has 31 days, so the first Sunday from the 25th is its last.
    const std::pair end = year < 2007 ? sundayFrom(10, 25) : sundayFrom(11, 1);
    const std::pair date(month, day);
    // Pairs compare by month, then by day. The start day counts as daylight time, the end day does
    // not.
    return start <= date && date < end;
}

}  // namespace Vosk::Dodivizod::Storage
