#pragma once

#include <cstdint>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage {

/// The record of `time`, in seconds since 1970, for the local zone. Its daylight-saving flag follows
/// `IsDaylightSavingTime` on the local date, and is clear for a time that has no local date.
TimeStampRecord MakeTimeStamp(std::int64_t time);

/// The record of this moment, with its milliseconds and the local zone's own daylight-saving flag.
TimeStampRecord CurrentTimeStamp();

/// 0 for Sunday to 6 for Saturday; the month counts from 1.
int DayOfWeek(int year, int month, int day);

/// The United States rule, by calendar day. The files' flags follow it wherever they were written.
bool IsDaylightSavingTime(int year, int month, int day);

}  // namespace Vosk::Dodivizod::Storage
