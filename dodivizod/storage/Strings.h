#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace Vosk::Dodivizod::Storage {

/// What a getter that answers by reference gives when it has nothing.
inline const std::string emptyString;

/// Narrow text is UTF-8. Both fail with `TextConversion` on text that is not valid.
std::string ToNarrowString(std::wstring_view text);
std::wstring ToWideString(std::string_view text);

/// White space as the "C" locale has it.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimLeadingWhitespace(std::string_view text);
std::string_view TrimWhitespace(std::string_view text);

/// Takes a decimal number, with any white space and sign before it, off the front of `text`. Nothing, and
/// `text` unchanged, when there is none or it does not fit `T`. No locale has a say.
template <class T>
std::optional<T> ConsumeNumber(std::string_view& text) {
    std::string_view rest = TrimLeadingWhitespace(text);
    if (rest.starts_with('+') && !rest.starts_with("+-")) rest.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc()) return std::nullopt;
    text = rest.substr(static_cast<std::size_t>(end - rest.data()));
    return value;
}

/// The number that `text` begins with, whatever follows it.
template <class T>
std::optional<T> ParseLeadingNumber(std::string_view text) {
    return ConsumeNumber<T>(text);
}

}  // namespace Vosk::Dodivizod::Storage
