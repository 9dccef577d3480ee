#include "host-interfaces/Text.h"

#include <array>
#include <bit>
#include <cstdint>

namespace Vosk::Dodivizod::Analysis {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char32_t), "Wide text is taken to be UTF-32");

// Both by the number of continuation bytes.
constexpr std::array<std::uint32_t, 4> smallestCodePoint = {0, 0x80, 0x800, 0x10000};
constexpr std::array<std::uint32_t, 4> leadBits = {0, 0xC0, 0xE0, 0xF0};

bool IsScalarValue(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::optional<std::string> EncodeUtf8(std::wstring_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const wchar_t wide : text) {
        const auto c = std::bit_cast<std::uint32_t>(wide);
        if (!IsScalarValue(c)) return std::nullopt;
        std::size_t continuations = 3;
        while (c < smallestCodePoint[continuations]) --continuations;
        encoded += static_cast<char>(leadBits[continuations] | (c >> (6 * continuations)));
        while (continuations-- > 0) encoded += static_cast<char>(0x80 | ((c >> (6 * continuations)) & 0x3F));
    }
    return encoded;
}

std::optional<std::wstring> DecodeUtf8(std::string_view text) {
    std::wstring decoded;
    decoded.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<std::uint8_t>(text.front());
        const auto ones = static_cast<std::size_t>(std::countl_one(lead));
        const std::size_t continuations = ones == 0 ? 0 : ones - 1;
        if (ones == 1 || ones > 4 || continuations >= text.size()) return std::nullopt;

        std::uint32_t c = lead & (0x7FU >> ones);
        for (const char next : text.substr(1, continuations)) {
            const auto byte = static_cast<std::uint8_t>(next);
            if ((byte & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (byte & 0x3FU);
        }
        if (c < smallestCodePoint[continuations] || !IsScalarValue(c)) return std::nullopt;
        decoded += static_cast<wchar_t>(c);
        text.remove_prefix(1 + continuations);
    }
    return decoded;
}

}  // namespace Vosk::Dodivizod::Analysis
