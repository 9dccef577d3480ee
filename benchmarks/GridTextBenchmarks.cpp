/*
 * Compares the module's reading and writing of two text formats with loops around fscanf and
 * fprintf, and measures the memory it takes for larger surfaces. CodeV and Sdf supply the module's
 * format name, the number of header lines and the handling of a single value. The templates below
 * do the rest for either format, so a further format needs one more such struct and its rows.
 */
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <benchmark/benchmark.h>

#include "benchmarks/Trial.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

namespace fs = std::filesystem;

constexpr int side = 1024;
/// Its files are several times the memory that the module may take.
constexpr int largeSide = 3072;
constexpr double countsPerMeter = 32766 / 1.001e-6;

/// A format, and how a bare loop scans and prints one of its values.
struct CodeV {
    static constexpr const char* name = "CodeV";
    static constexpr int headerLines = 3;

    // The blank at the end of the scan format skips spaces and line ends alike, so the caller need
    // not know where lines break. A count of 33 becomes about 1.008e-9 m, and -32768 becomes the
    // largest double, the mark for a hole.
    static bool Scan(std::FILE* file, double& height) {
        std::int64_t count = 0;
        if (std::fscanf(file, "%" SCNd64 " ", &count) != 1) return false;
        height =
            count != -32768 ? static_cast<double>(count) * (1 / countsPerMeter) : std::numeric_limits<double>::max();
        return true;
    }
    static void Print(std::FILE* file, double height, int index) {
        const double scaled = height * countsPerMeter;
        std::fprintf(file, "%8" PRId64, static_cast<std::int64_t>(scaled + std::copysign(0.5, scaled)));
        if (index % 10 == 9) std::fputs("\r\n", file);
    }
};

struct Sdf {
    static constexpr const char* name = "SDF";
    static constexpr int headerLines = 14;

    static bool Scan(std::FILE* file, double& height) { return std::fscanf(file, "%lf ", &height) == 1; }
    // Fifteen decimals resolve 1e-15 m, so 1e-9 m is printed as 0.000000001000000.
    static void Print(std::FILE* file, double height, int /*index*/) { std::fprintf(file, "%.15f\r\n", height); }
};

template <class Format>
void BareRead(const fs::path& path) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    // Just line ends count here, so the file must hold at least headerLines of them for the loop
    // to finish.
    for (int lines = 0; lines < Format::headerLines;) lines += std::fgetc(file) == '\n' ? 1 : 0;
    // Memory from malloc is not cleared, which spares the loop a pass over 8 MiB. Scan stores each
    // value before anything could read it.
    auto* const heights = static_cast<double*>(std::malloc(sizeof(double) * side * side));
    for (int index = 0; index < side * side; ++index) {
        if (!Format::Scan(file, heights[index])) Check(Status::Error(StatusCode::ReadFailed));
    }
    benchmark::DoNotOptimize(heights);
    std::free(heights);
    std::fclose(file);
}

template <class Format>
void BareWrite(const fs::path& path, const DoubleMatrix2D& surface) {
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    int index = 0;
    for (int row = 0; row < side; ++row) {
        // Only values are written, without the header lines that BareRead skips, so the output is
        // no input for it.
        for (const double height : surface.Row(row)) Format::Print(file, height, index++);
    }
    std::fclose(file);
}

template <class Format>
void CompareReads(Trial& trial) {
    const fs::path path = trial.Path("surface");
    WriteSurface(Format::name, path, MakeSurface(side, side));
    trial.Compare([&] { ReadSurface(Format::name, path); }, [&] { BareRead<Format>(path); });
}

template <class Format>
void CompareWrites(Trial& trial) {
    const DoubleMatrix2D surface = MakeSurface(side, side);
    const fs::path path = trial.Path("surface");
    trial.Compare([&] { WriteSurface(Format::name, path, surface); }, [&] { BareWrite<Format>(path, surface); },
                  [&] { fs::remove(path); });
}

template <class Format>
void MeasureMemory(Trial& trial) {
    const DoubleMatrix2D surface = MakeSurface(largeSide, largeSide);
    // At the eight characters that Print gives a CodeV value, 3072 x 3072 values fill over 72 MiB,
    // while 1024 x 1024 would fill little more than 8 MiB and fit within the limit of 16.
    const auto work = [&] {
        WriteSurface(Format::name, trial.Path("surface"), surface);
        ReadSurface(Format::name, trial.Path("surface"));
    };
    trial.MeasureMemory(work, sizeof(double) * largeSide * largeSide);
}

const bool rows[] = {
    AddRow("CodeV: read 1024 x 1024", TimesAsFast(5), CompareReads<CodeV>),
    AddRow("CodeV: write 1024 x 1024", TimesAsFast(2.5), CompareWrites<CodeV>),
    AddRow("CodeV: memory to write and read 3072 x 3072", MebibytesAtMost(16), MeasureMemory<CodeV>),
    AddRow("SDF: read 1024 x 1024", TimesAsFast(5), CompareReads<Sdf>),
    AddRow("SDF: write 1024 x 1024", TimesAsFast(2.5), CompareWrites<Sdf>),
    AddRow("SDF: memory to write and read 3072 x 3072", MebibytesAtMost(16), MeasureMemory<Sdf>),
};

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
