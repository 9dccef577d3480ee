/*
 * Measures the Classic format, which the module knows as "Legacy", for speed, for growth with the
 * length of a sequence and for memory. The speed rows set ReadSurface and WriteSurface against
 * loops that move, swap and scale the same 32-bit counts. Surfaces and input files are prepared
 * before the trial gets its callables, which keeps that work out of the comparison. All rows are
 * registered by the initialisers of one array.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchmarks/Trial.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

namespace fs = std::filesystem;

constexpr int side = 4096;
constexpr long headerSize = 834;
// The eight values from here to 0x7FFFFFFF all read as holes, because the reader tests for less
// than this mark and not for equality.
constexpr std::int32_t noPhase = 0x7FFFFFF8;
constexpr double noData = std::numeric_limits<double>::max();
constexpr double metersPerCount = 316.4e-9 / 32768;

// Reverses the four bytes, so 0x00000068 becomes 0x68000000 and a second call brings it back;
// reading and writing can use the same function. The casts through the unsigned type keep the bits
// as they are.
std::int32_t Swapped(std::int32_t value) {
    return static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
}

void BareRead(const fs::path& path) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    std::fseek(file, headerSize, SEEK_SET);
    DoubleMatrix2D fresh(0, 0, side, side);
    double* const heights = fresh[0];
    std::vector<std::int32_t> counts(side);
    for (double* row = heights; std::fread(counts.data(), sizeof(std::int32_t), side, file) == side; row += side) {
        for (std::size_t column = 0; column < side; ++column) {
            const std::int32_t count = Swapped(counts[column]);
            row[column] = count < noPhase ? count * metersPerCount : noData;
        }
    }
    // Nothing reads the matrix afterwards, so without this the compiler could drop the stores and
    // the loop would stand for less work than it should.
    benchmark::DoNotOptimize(heights);
    std::fclose(file);
}

void BareWrite(const fs::path& path, const DoubleMatrix2D& surface) {
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    std::fseek(file, headerSize, SEEK_SET);
    std::vector<std::int32_t> counts(side);
    for (int row = 0; row < side; ++row) {
        const double* const heights = surface[row];
        for (std::size_t column = 0; column < side; ++column) {
            // For 1e-9 m this is about 103.6, and adding 0.5 and cutting gives 104. A NaN fails
            // the comparison below and is stored as a hole, just like the largest double.
            const double scaled = heights[column] * (1 / metersPerCount);
            counts[column] = Swapped(
                heights[column] < noData ? static_cast<std::int32_t>(scaled + std::copysign(0.5, scaled)) : noPhase);
        }
        std::fwrite(counts.data(), sizeof(std::int32_t), side, file);
    }
    std::fclose(file);
}

fs::path StoredSurface(Trial& trial) {
    WriteSurface("Legacy", trial.Path("surface"), MakeSurface(side, side));
    return trial.Path("surface");
}

const bool rows[] = {
    AddRow("Classic: read 4096 x 4096", AtMost(1.2),
           [](Trial& trial) {
               const fs::path path = StoredSurface(trial);
               trial.Compare([&] { ReadSurface("Legacy", path); }, [&] { BareRead(path); });
           }),
    AddRow("Classic: write 4096 x 4096", AtMost(1.5),
           [](Trial& trial) {
               const DoubleMatrix2D surface = MakeSurface(side, side);
               const fs::path path = trial.Path("surface");
               trial.Compare([&] { WriteSurface("Legacy", path, surface); }, [&] { BareWrite(path, surface); },
                             [&] { fs::remove(path); });
           }),
    AddRow("Classic: a 256 x 256 window, against the whole read", AtMost(0.05),
           [](Trial& trial) {
               const fs::path path = StoredSurface(trial);
               const Window2D window(1001, 2001, 256, 256);
               trial.Compare([&] { ReadSurface("Legacy", path, &window); }, [&] { ReadSurface("Legacy", path); });
           }),
    AddRow("Classic: per member, a sequence of 4000 against one of 500", AtMost(1.5),
           [](Trial& trial) { CompareSequences(trial, "Legacy"); }),
    AddRow("Classic: memory to write and read 4096 x 4096", MebibytesAtMost(16),
           [](Trial& trial) {
               const DoubleMatrix2D surface = MakeSurface(side, side);
               const auto work = [&] {
                   WriteSurface("Legacy", trial.Path("surface"), surface);
                   ReadSurface("Legacy", trial.Path("surface"));
               };
               // The second argument is the size of one such matrix of doubles, 128 MiB, far above
               // the 16 MiB of the limit.
               trial.MeasureMemory(work, sizeof(double) * side * side);
           }),
};

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
