#pragma once

#include <string>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {

inline const std::string ade = "AdePhaseShift";
/// Of a new header at the start of a file.
inline constexpr std::size_t defaultHeaderSize = 281;

/// The little-endian bytes of some numbers.
template <class T, class... Values>
std::string BytesOf(Values... values) {
    const T numbers[] = {static_cast<T>(values)...};
    return {reinterpret_cast<const char*>(numbers), sizeof numbers};
}

template <class... Values>
std::string Shorts(Values... values) {
    return BytesOf<std::int16_t>(values...);
}

}  // namespace Vosk::Dodivizod::Tests
