/*
 * Times the XYZ and Ascii formats against bare loops of fscanf and fprintf, and measures the
 * memory they take on a larger surface. AddRows registers three rows per format during static
 * initialisation, and their bodies run later from main. The read rows parse files that
 * WriteSurface made, so the scanners skip the header lines first, while the printers write the
 * numbers without a header.
 */
#include <array>
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "benchmarks/Trial.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

namespace fs = std::filesystem;

constexpr int side = 1024;
/// Its files are several times the memory that the module may use.
constexpr int largeSide = 3072;
// Counts from here upwards mark a hole, and ScanCounts turns them into NoData.
constexpr int noPhase = 0x7FFFFFF8;
constexpr double metersPerCount = 316.4e-9 / 32768;

// The file must hold at least `count` line ends, as nothing else ends the loop.
void SkipLines(std::FILE* file, int count) {
    while (count > 0) count -= std::fgetc(file) == '\n' ? 1 : 0;
}

void ScanPoints(std::FILE* file, DoubleMatrix2D& surface) {
    SkipLines(file, 14);
    std::array<char, 512> text{};
    // The width of 511 leaves one byte of the array for the terminator. Points may come in any
    // order, since each line names its own place.
    for (int column = 0, row = 0; std::fscanf(file, "%d %d %511[^\r\n]", &column, &row, text.data()) == 3;)
        surface[row][column] = std::atof(text.data()) * 1e-6;
}

void PrintPoints(std::FILE* file, const DoubleMatrix2D& surface) {
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column)
            std::fprintf(file, "%d %d %.8g\r\n", column, row, surface[row][column] * 1e6);
    }
}

void ScanCounts(std::FILE* file, DoubleMatrix2D& surface) {
    SkipLines(file, 16);
    double* height = surface[0];
    // The space after the number takes blanks and line ends alike, so the breaks after every tenth
    // number do not matter.
    for (int count = 0; std::fscanf(file, "%d ", &count) == 1;)
        *height++ = count < noPhase ? count * metersPerCount : surface.NoData();
}

void PrintCounts(std::FILE* file, const DoubleMatrix2D& surface) {
    int written = 0;
    for (const double height : surface.Values()) {
        // Cuts towards zero, so 2.9 counts are written as 2.
        std::fprintf(file, "%d ", static_cast<int>(height * (1 / metersPerCount)));
        if (++written % 10 == 0) std::fputs("\r\n", file);
    }
}

bool AddRows(const std::string& format, void (*scan)(std::FILE*, DoubleMatrix2D&),
             void (*print)(std::FILE*, const DoubleMatrix2D&)) {
    // Captures copies, because the body runs after AddRows has returned.
    AddRow(format + ": read 1024 x 1024, against fscanf", TimesAsFast(5), [=](Trial& trial) {
        const fs::path path = trial.Path("surface");
        WriteSurface(format, path, MakeSurface(side, side));
        const auto bare = [&] {
            std::FILE* const file = std::fopen(path.c_str(), "rb");
            // A new matrix in each turn, as ReadSurface makes one too, so both sides pay for the
            // allocation.
            DoubleMatrix2D fresh(0, 0, side, side);
            scan(file, fresh);
            // Keeps the optimiser from dropping the heights as unused.
            benchmark::DoNotOptimize(fresh[0]);
            std::fclose(file);
        };
        trial.Compare([&] { ReadSurface(format, path); }, bare);
    });
    AddRow(format + ": write 1024 x 1024, against fprintf", TimesAsFast(2.5), [=](Trial& trial) {
        const fs::path path = trial.Path("surface");
        const DoubleMatrix2D surface = MakeSurface(side, side);
        const auto bare = [&] {
            std::FILE* const file = std::fopen(path.c_str(), "wb");
            print(file, surface);
            std::fclose(file);
        };
        // The reset removes the file before each timing, so both sides create a new one instead of
        // replacing an old one.
        trial.Compare([&] { WriteSurface(format, path, surface); }, bare, [&] { fs::remove(path); });
    });
    return AddRow(format + ": memory to write and read 3072 x 3072", MebibytesAtMost(16), [=](Trial& trial) {
        // Made before the measurement, so its memory is part of the starting level and not of the
        // rise.
        const DoubleMatrix2D surface = MakeSurface(largeSide, largeSide);
        const auto work = [&] {
            WriteSurface(format, trial.Path("surface"), surface);
            ReadSurface(format, trial.Path("surface"));
        };
        // ReadSurface returns a matrix of 3072 x 3072 doubles, 72 MiB, which belongs to the caller
        // and would otherwise swamp the limit of 16.
        trial.MeasureMemory(work, sizeof(double) * largeSide * largeSide);
    });
}

const bool rows[] = {AddRows("XYZ", ScanPoints, PrintPoints), AddRows("Ascii", ScanCounts, PrintCounts)};

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
