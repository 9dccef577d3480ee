#include "dodivizod/storage/Core/Strings.h"

#include <algorithm>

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

}  // namespace Vosk::Dodivizod::Storage
