/*
 * Numbers become text through `std::to_chars`, and `AsReadBack` parses such text again to show
 * what the rounding left.
 */
#include "dodivizod/storage/FixedHeader/WrittenText.h"

#include <array>
#include <charconv>
#include <limits>

#include "dodivizod/storage/Core/Strings.h"

namespace Vosk::Dodivizod::Storage {
namespace {

std::string Format(double value, std::chars_format format, int precision) {
    std::array<char, longestNumber> text{};
    // `to_chars` writes no terminator, so the returned end pointer bounds the string. Beside 309
    // digits, a sign and a point, 89 decimals still fit.
    return {text.data(), std::to_chars(text.data(), text.data() + text.size(), value, format, precision).ptr};
}

}  // namespace

std::string FormatGeneral(double value, int precision) { return Format(value, std::chars_format::general, precision); }

std::string FormatFixed(double value, int decimals) { return Format(value, std::chars_format::fixed, decimals); }

double AsReadBack(std::string_view text) {
    return ParseLeadingNumber<double>(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace Vosk::Dodivizod::Storage
