#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace Vosk::Dodivizod::Storage {

/// What a getter that answers by reference gives when it has nothing.
inline const std::string emptyString;

/// Narrow text is UTF-8. Both fail with `TextConversion` on text that is not valid.
std::string ToNarrowString(std::wstring_view text);
std::wstring ToWideString(std::string_view text);

/// White space as the "C" locale has it.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

constexpr std::string_view TrimLeadingWhitespace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}
std::string_view TrimWhitespace(std::string_view text);

/// Takes a word, or its first `limit` characters, and any white space before it off the front of `text`.
std::string_view ConsumeWord(std::string_view& text, std::size_t limit = std::string_view::npos);

/// Whether `text` is an "x" and then a magnitude without a sign.
constexpr bool StartsHexadecimalDigits(std::string_view text) {
    return text.size() > 1 && (text[0] == 'x' || text[0] == 'X') &&
           std::string_view(".0123456789abcdefABCDEF").find(text[1]) != std::string_view::npos;
}

/// Whether `number`, a real that `std::from_chars` has matched, in hexadecimal digits without "0x" or in decimal ones,
/// is smaller than 1 in magnitude. It only tells an underflow from an overflow, so it need not be exact near 1.
bool IsBelowOne(std::string_view number, bool hexadecimal);

/// Every reader of a number in a file reads it through this: `std::from_chars`, except that a text which gives no
/// finite number ("inf", "nan", or one that overflows `T`) is no number. No file holds such a value, and passing one
/// on would turn damage into a point at infinity or without data.
///
/// A real too small for `T` is the nearest `T`, a zero of its sign, as the C library reads it. `std::from_chars`
/// takes such a text for out of range; it reads a subnormal on its own.
template <class T, class... Format>
[[gnu::always_inline]] inline std::from_chars_result ParseFiniteNumber(const char* first, const char* last, T& value,
                                                                       Format... format) {
    std::from_chars_result parsed = std::from_chars(first, last, value, format...);
    if constexpr (std::is_floating_point_v<T>) {
        if (parsed.ec == std::errc() && !std::isfinite(value)) parsed = {first, std::errc::invalid_argument};
        if (parsed.ec == std::errc::result_out_of_range) [[unlikely]] {
            if (IsBelowOne({first, parsed.ptr}, ((format == std::chars_format::hex) || ...))) {
                value = *first == '-' ? -T{0} : T{0};
                parsed.ec = std::errc();
            }
        }
    }
    return parsed;
}

/// Takes a finite number, with any white space and sign before it, off the front of `text`. Nothing, and
/// `text` unchanged, when there is none or it does not fit `T`. No locale has a say.
template <class T>
std::optional<T> ConsumeNumber(std::string_view& text) {
    std::string_view rest = TrimLeadingWhitespace(text);
    if (rest.starts_with('+') && !rest.starts_with("+-")) rest.remove_prefix(1);
    T value{};
    const char* const last = rest.data() + rest.size();
    std::from_chars_result parsed = ParseFiniteNumber(rest.data(), last, value);
    if (parsed.ec != std::errc()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // The zero of a hexadecimal number's "0x" has been read, with the number's sign.
        const std::string_view read(rest.data(), parsed.ptr);
        if ((read == "0" || read == "-0") && StartsHexadecimalDigits({parsed.ptr, last})) {
            T magnitude{};
            const auto hexadecimal = ParseFiniteNumber(parsed.ptr + 1, last, magnitude, std::chars_format::hex);
            if (hexadecimal.ec == std::errc()) parsed = hexadecimal;
            value = std::copysign(magnitude, value);
        }
    }
    text = {parsed.ptr, last};
    return value;
}

/// The number that a header's word is, as a whole: nothing when anything but white space or one of `ends` follows it,
/// so that "3e5" or "2." is no integer and "1.5x" no real. A header whose next field opens with a mark names that
/// mark, since a number may touch it.
template <class T>
std::optional<T> ConsumeNumberWord(std::string_view& text, std::string_view ends = {}) {
    std::string_view rest = text;
    const std::optional<T> number = ConsumeNumber<T>(rest);
    if (!number || (!rest.empty() && !IsSpace(rest.front()) && ends.find(rest.front()) == std::string_view::npos))
        return std::nullopt;
    text = rest;
    return number;
}

/// The number that `text` begins with, whatever follows it.
template <class T>
std::optional<T> ParseLeadingNumber(std::string_view text) {
    return ConsumeNumber<T>(text);
}

}  // namespace Vosk::Dodivizod::Storage
