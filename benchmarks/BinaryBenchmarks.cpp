// The classic and ADE files against bare loops that move, swap and scale the same bytes.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "benchmarks/SurfaceRows.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

constexpr int side = 4096;
constexpr double noData = std::numeric_limits<double>::max();

// What the bare loops need of a format: the stored integer type, the length of the header, the
// mark for a hole, the scale, and the conversion between the order of the file and that of the
// machine. InFileOrder undoes itself, so the reader and the writer share it.
struct Classic {
    using Count = std::int32_t;
    static constexpr long headerSize = 834;
    static constexpr Count noCount = 0x7FFFFFF8;
    static constexpr double metersPerCount = 316.4e-9 / 32768;

    static Count InFileOrder(Count count) {
        return static_cast<Count>(__builtin_bswap32(static_cast<std::uint32_t>(count)));
    }
};

struct Ade {
    using Count = std::int16_t;
    static constexpr long headerSize = 281;
    static constexpr Count noCount = 32767;
    static constexpr double metersPerCount = 1.002e-6 / 32766;

    static Count InFileOrder(Count count) { return count; }
};

template <class Format, class Count = typename Format::Count>
void BareRead(std::FILE* file, DoubleMatrix2D& surface) {
    std::fseek(file, Format::headerSize, SEEK_SET);
    std::vector<Count> counts(side);
    for (double* row = surface[0]; std::fread(counts.data(), sizeof(Count), side, file) == side; row += side) {
        for (std::size_t column = 0; column < side; ++column) {
            // The byte order must be restored before the test for a hole: the Classic mark
            // 0x7FFFFFF8 is loaded as 0xF8FFFFFF, a negative number that would pass for a height.
            const Count count = Format::InFileOrder(counts[column]);
            row[column] = count < Format::noCount ? count * Format::metersPerCount : noData;
        }
    }
}

template <class Format, class Count = typename Format::Count>
void BareWrite(std::FILE* file, const DoubleMatrix2D& surface) {
    // Seeking beyond the end of the new file leaves a gap in place of the header, so the values
    // land at the same offset as in a file of the module.
    std::fseek(file, Format::headerSize, SEEK_SET);
    std::vector<Count> counts(side);
    for (int row = 0; row < side; ++row) {
        const double* const heights = surface[row];
        for (std::size_t column = 0; column < side; ++column) {
            const double scaled = heights[column] * (1 / Format::metersPerCount);
            counts[column] = Format::InFileOrder(
                heights[column] < noData ? static_cast<Count>(scaled + std::copysign(0.5, scaled)) : Format::noCount);
        }
        std::fwrite(counts.data(), sizeof(Count), side, file);
    }
}

// The side given here must be the constant above, because the loops take their row length from
// that constant and not from the matrix they get.
constexpr SurfaceRows classic{"Classic",   "Legacy",           side,       BareRead<Classic>,
                              AtMost(1.2), BareWrite<Classic>, AtMost(1.5)};
constexpr SurfaceRows ade{"ADE", "AdePhaseShift", side, BareRead<Ade>, AtMost(1.2), BareWrite<Ade>, AtMost(2)};

const bool rows[] = {classic.Add(), classic.AddWindow(), AddSequenceRow("Classic", "Legacy"), ade.Add(),
                     ade.AddWindow()};

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
