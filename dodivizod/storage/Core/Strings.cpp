#include "dodivizod/storage/Core/Strings.h"

#include <algorithm>
#include <cstdint>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {

std::string ToNarrowString(std::wstring_view text) {
    std::optional<std::string> narrow = EncodeUtf8(text);
    if (!narrow) throw Failure(StatusCode::TextConversion);
    return std::move(*narrow);
}

std::wstring ToWideString(std::string_view text) {
    std::optional<std::wstring> wide = DecodeUtf8(text);
    if (!wide) throw Failure(StatusCode::TextConversion);
    return std::move(*wide);
}

std::string_view TrimWhitespace(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return TrimLeadingWhitespace(text);
}

std::string_view ConsumeWord(std::string_view& text, std::size_t limit) {
    text = TrimLeadingWhitespace(text);
    const std::string_view start = text.substr(0, limit);
    const std::string_view word(start.begin(), std::ranges::find_if(start, IsSpace));
    text.remove_prefix(word.size());
    return word;
}

bool IsBelowOne(std::string_view number, bool hexadecimal) {
    const auto isExponentMark = [&](char c) { return hexadecimal ? c == 'p' || c == 'P' : c == 'e' || c == 'E'; };
    if (number.starts_with('-')) number.remove_prefix(1);
    // The power of the radix that the first digit other than 0 stands for.
    std::int64_t power = 0;
    bool pointSeen = false;
    bool digitSeen = false;
    for (; !number.empty() && !isExponentMark(number.front()); number.remove_prefix(1)) {
        const char c = number.front();
        if (c == '.') {
            pointSeen = true;
        } else if (!digitSeen) {
            if (pointSeen) --power;
            digitSeen = c != '0';
        } else if (!pointSeen) {
            ++power;
        }
    }
    if (!digitSeen) return true;

    // Far beyond any exponent that a real can have, and far from wrapping around.
    constexpr std::int64_t bound = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    if (!number.empty()) {
        number.remove_prefix(1);
        const bool negative = number.starts_with('-');
        if (negative || number.starts_with('+')) number.remove_prefix(1);
        for (const char digit : number) exponent = std::min(exponent * 10 + (digit - '0'), bound);
        if (negative) exponent = -exponent;
    }
    return (hexadecimal ? 4 * power : power) + exponent < 0;
}

}  // namespace Vosk::Dodivizod::Storage
