#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vosk::Dodivizod::Storage::CodeV {

/// The line between a file's title and its grid, such as "GRD 4 3 SUR WVL 0.6328 SSZ 32766.000000 NDA -32768".
struct ParameterLine {
    static constexpr std::size_t longest = 2046;
    static constexpr int scaleDecimals = 6;
    static constexpr std::int64_t defaultNoData = -32768;

    std::int32_t sizeX = 0;
    std::int32_t sizeY = 0;
    /// 0 for a wavefront, 1 for a surface, 2 for a filter.
    std::int32_t type = 1;
    /// In micrometres.
    double wavelength = 0.0;
    /// Counts per wave.
    double scale = 1.0;
    /// The count of a point without data.
    std::int64_t noData = defaultNoData;

    /// The tokens may come in any order and case. Fails unless they describe a grid.
    static ParameterLine Parse(std::string_view line);
    /// Without a line end. Fails with `WriteFailed` for a type that has no token.
    std::string Format() const;
};

}  // namespace Vosk::Dodivizod::Storage::CodeV
