#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace Vosk::Dodivizod::Analysis {

// Narrow text is UTF-8 and wide text UTF-32, whatever locale the process has set.

/// Nothing when the text holds a surrogate or a value beyond U+10FFFF.
std::optional<std::string> EncodeUtf8(std::wstring_view text);

/// Nothing when the text is not well-formed UTF-8.
std::optional<std::wstring> DecodeUtf8(std::string_view text);

constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Equality in which the letters A to Z match their lower-case forms.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ToLowerAscii, ToLowerAscii);
}

}  // namespace Vosk::Dodivizod::Analysis
