#pragma once

#include <cstdint>
#include <optional>

namespace Vosk::Dodivizod::Storage {

/// What a wall clock and a calendar show in the process's time zone. Month and day count from 1.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    /// By the zone's own rules. `FromLocalTime` works it out for itself.
    bool daylightSaving = false;
};

// Any thread may call these. Times are seconds since 1970; one that the C library cannot represent is nothing.

std::optional<LocalTime> ToLocalTime(std::int64_t time);

/// The time at which the local wall clock shows `local`: nothing for a date or a time of day that the calendar lacks,
/// or one in an hour that the clocks skip, and the first of the two in an hour that they repeat.
std::optional<std::int64_t> FromLocalTime(const LocalTime& local);

/// Of local standard time.
std::int16_t MinutesWestOfUtc();

}  // namespace Vosk::Dodivizod::Storage
