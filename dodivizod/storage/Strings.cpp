/*
 * Converts text between UTF-8 and wide strings, turning a conversion without a result into a
 * `TextConversion` failure, and trims white space by narrowing a view.
 */
#include "dodivizod/storage/Strings.h"

#include "dodivizod/storage/Failure.h"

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

// `empty()` is asked first because `back()` needs a character.
std::string_view TrimWhitespace(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return TrimLeadingWhitespace(text);
}

}  // namespace Vosk::Dodivizod::Storage
