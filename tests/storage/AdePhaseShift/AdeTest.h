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

/// A single row of heights in waves, from row 10 and column 20.
inline DoubleMatrix2D RowInWaves(const std::vector<double>& heights, double wavelength = 0.5e-6) {
    DoubleMatrix2D surface(10, 20, static_cast<int>(heights.size()), 1);
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Waves, wavelength));
    std::ranges::copy(heights, surface[0]);
    return surface;
}

}  // namespace Vosk::Dodivizod::Tests
