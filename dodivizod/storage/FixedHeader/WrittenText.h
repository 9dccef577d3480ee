#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How the text formats write lines and numbers. Nothing here asks the locale.
namespace Vosk::Dodivizod::Storage {

/// Every line that the text formats write ends with CR LF; their reads also take a lone LF or CR.
inline constexpr std::string_view lineEnd = "\r\n";

/// Room for any number: the largest double has 309 digits before its point.
inline constexpr std::size_t longestNumber = 400;

/// What `%.Ng` and `%.Nf` print in the "C" locale.
std::string FormatGeneral(double value, int precision = 6);
std::string FormatFixed(double value, int decimals);
/// What a reader will make of a number that a header prints as `text`. Values are scaled by that, so that the
/// rounding in the header does not reach them. NaN for a text that a reader refuses, such as "inf".
double AsReadBack(std::string_view text);

}  // namespace Vosk::Dodivizod::Storage
