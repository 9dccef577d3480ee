#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dodivizod/storage/Core/Host.h"

// An SDF date is the local wall-clock time as twelve digits, month first: MMDDYYYYhhmm.
namespace Vosk::Dodivizod::Storage::Sdf {

/// The characters of a date. A longer value is no date of this format, and the header line that holds it is faulty.
inline constexpr std::size_t dateLength = 12;

/// The date that the digits of a text give. Each part is the number that the digits in its place make, whatever else
/// stands there, so that writers that fill a part with letters are met; an hour or a minute that has no digits, or
/// that the text ends before, is 0. Nothing when the text gives no month, day or year, or a date that is not in the
/// calendar: the read of a file invents no date.
std::optional<TimeStampRecord> ParseSdfDate(std::string_view text);

/// The text to the minute, which drops the seconds. Nothing for a time whose year four digits cannot hold, or whose
/// text `ParseSdfDate` would give back as another minute.
std::optional<std::string> FormatSdfDate(const TimeStampRecord& stamp);

}  // namespace Vosk::Dodivizod::Storage::Sdf
