#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dodivizod/storage/Core/Host.h"

// An SDF date is the local wall-clock time as twelve digits, month first: MMDDYYYYhhmm.
namespace Vosk::Dodivizod::Storage::Sdf {

/// Nothing unless the text is twelve digits. A part beyond its range carries over, as a thirteenth month does into
/// the next year.
std::optional<TimeStampRecord> ParseSdfDate(std::string_view text);

/// Nothing for a year that four digits cannot hold.
std::optional<std::string> FormatSdfDate(const TimeStampRecord& stamp);

}  // namespace Vosk::Dodivizod::Storage::Sdf
