#pragma once

#include <cstdint>
#include <optional>

#include "dodivizod/storage/Core/Host.h"
#include "dodivizod/storage/Platform/LocalTime.h"

namespace Vosk::Dodivizod::Storage {

/// The record of `time`, in seconds since 1970, for the local zone. Its daylight-saving flag follows
/// `IsDaylightSavingTime` on the local date, and is clear for a time that has no local date.
TimeStampRecord MakeTimeStamp(std::int64_t time);

/// The record of a date and time that a file gives on the local wall clock. Nothing for one that is not in the
/// calendar, such as a month 13, 31 April or an hour 24, or that the clock skips when it goes forward, which would
/// otherwise carry over into a date that the file never gave, and nothing for a year that the writers of dates cannot
/// store. In the hour that the clock repeats when it goes back, the first of the two times. So every stamp that a
/// read gives can be written again.
std::optional<TimeStampRecord> StampOfLocalDate(const LocalTime& date);

/// How much of the time of day a format's date text holds; a writer drops the rest.
enum class DateResolution { Seconds, Minutes };

/// The local date of `stamp` for a writer of dates whose text holds `resolution`: nothing for a time that has none,
/// whose year is not one of the four digits that every format's dates can hold, or whose text a read would give back
/// as another time. That is the second pass through the hour that the clock repeats, whose text a read takes for the
/// first; a writer refuses it, as it refuses every value that it would store as another.
std::optional<LocalTime> StorableLocalDate(const TimeStampRecord& stamp, DateResolution resolution);

/// The record of this moment, with its milliseconds and the local zone's own daylight-saving flag.
TimeStampRecord CurrentTimeStamp();

/// 0 for Sunday to 6 for Saturday; the month counts from 1.
int DayOfWeek(int year, int month, int day);

/// The United States rule, by calendar day. The files' flags follow it wherever they were written.
bool IsDaylightSavingTime(int year, int month, int day);

}  // namespace Vosk::Dodivizod::Storage
