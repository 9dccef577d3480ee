/*
 * Holds the module's ADE reader and writer against plain C loops over the same 4096 x 4096
 * surface, and the read of a window against a whole read. The initialisers of one array register
 * the rows at program start. Each row's callable prepares its surface or file first, so that
 * Trial::Compare gets just the reading or writing to run.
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

constexpr const char* ade = "AdePhaseShift";
constexpr int side = 4096;
constexpr long headerSize = 281;
constexpr std::int16_t noSample = 32767;
constexpr double noData = std::numeric_limits<double>::max();
constexpr double metersPerCount = 1.002e-6 / 32766;

void BareRead(const fs::path& path) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    std::fseek(file, headerSize, SEEK_SET);
    DoubleMatrix2D fresh(0, 0, side, side);
    std::vector<std::int16_t> samples(side);
    // The matrix rows lie one after another, so one pointer walks them all. After 4096 full rows
    // the next read comes back short and ends the loop, so the file must hold no further full row.
    for (double* row = fresh[0]; std::fread(samples.data(), sizeof(std::int16_t), side, file) == side; row += side) {
        for (std::size_t i = 0; i < side; ++i) row[i] = samples[i] < noSample ? samples[i] * metersPerCount : noData;
        benchmark::DoNotOptimize(row);
    }
    std::fclose(file);
}

void BareWrite(const fs::path& path, const DoubleMatrix2D& surface) {
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    std::fseek(file, headerSize, SEEK_SET);
    std::vector<std::int16_t> samples(side);
    for (int row = 0; row < side; ++row) {
        const double* const heights = surface[row];
        for (std::size_t i = 0; i < side; ++i) {
            // The largest double, which marks a hole, overflows to infinity here, but the test
            // below keeps it from the cast. A height of 1e-9 m gives about 32.7, and 33.2 with the
            // 0.5 is cut to 33; copysign makes -32.7 round to -33 in the same way.
            const double scaled = heights[i] * (1 / metersPerCount);
            samples[i] =
                heights[i] < noData ? static_cast<std::int16_t>(scaled + std::copysign(0.5, scaled)) : noSample;
        }
        std::fwrite(samples.data(), sizeof(std::int16_t), side, file);
    }
    std::fclose(file);
}

fs::path StoredSurface(Trial& trial) {
    WriteSurface(ade, trial.Path("surface"), MakeSurface(side, side));
    return trial.Path("surface");
}

const bool rows[] = {
    AddRow("ADE: read 4096 x 4096", AtMost(1.2),
           [](Trial& trial) {
               const fs::path path = StoredSurface(trial);
               trial.Compare([&] { ReadSurface(ade, path); }, [&] { BareRead(path); });
           }),
    AddRow("ADE: write 4096 x 4096", AtMost(2),
           [](Trial& trial) {
               const DoubleMatrix2D surface = MakeSurface(side, side);
               const fs::path path = trial.Path("surface");
               trial.Compare([&] { WriteSurface(ade, path, surface); }, [&] { BareWrite(path, surface); },
                             [&] { fs::remove(path); });
           }),
    AddRow("ADE: a 256 x 256 window, against the whole read", AtMost(0.05),
           [](Trial& trial) {
               const fs::path path = StoredSurface(trial);
               const Window2D window(1001, 2001, 256, 256);
               // The window holds 1/256 of the values. Its 256 rows read in full would be 1/16, or
               // 0.0625, which is already more than 0.05.
               trial.Compare([&] { ReadSurface(ade, path, &window); }, [&] { ReadSurface(ade, path); });
           }),
};

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
