#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dodivizod/storage/Core/Host.h"

// An SDF date is the local wall-clock time as twelve digits, month first: MMDDYYYYhhmm.
namespace Vosk::Dodivizod::Storage::Sdf {

/// Nothing for an empty text or one of more than twelve characters. Each part is the number that the digits in its
/// place make, whatever else stands there, and 0 when it has none or the text ends before it: writers that leave
/// the later parts out, or fill a part with letters, are met. A part beyond its range carries over, as a thirteenth
/// month does into the next year and a day 0 back into the month before.
std::optional<TimeStampRecord> ParseSdfDate(std::string_view text);

/// Nothing for a year that four digits cannot hold.
std::optional<std::string> FormatSdfDate(const TimeStampRecord& stamp);

}  // namespace Vosk::Dodivizod::Storage::Sdf
