#pragma once

#include <cstdint>

namespace Vosk::Dodivizod::Analysis {

/// A point in time, with the zone in which it was taken.
struct TimeStampRecord {
    std::int64_t time = 0;      ///< Seconds since 1970-01-01 00:00 UTC.
    std::uint16_t millitm = 0;  ///< Milliseconds.
    std::int16_t timezone = 0;  ///< Minutes west of UTC, of local standard time.
    std::int16_t dstflag = 0;   ///< 1 when daylight-saving time applies.

    bool operator==(const TimeStampRecord&) const = default;
};

static_assert(sizeof(TimeStampRecord) == 16);

}  // namespace Vosk::Dodivizod::Analysis
