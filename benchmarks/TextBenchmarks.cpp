// The four text formats against bare loops of fscanf and fprintf.

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "benchmarks/SurfaceRows.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

// PrintXyz takes both loop bounds from this, so the surface it prints must be at least 1024 by
// 1024.
constexpr int side = 1024;
// A height of 1.001e-6 m is 32766 counts. MakeSurface stays within 1e-6 m plus 1e-9 m of noise, so
// its heights fit in 16 bits and leave -32768 free to mark a hole.
constexpr double metersPerGridCount = 1.001e-6 / 32766;
constexpr double metersPerPhaseCount = 316.4e-9 / 32768;

// Only a newline lowers the count, so the file must hold at least that many line ends.
void SkipLines(std::FILE* file, int count) {
    while (count > 0) count -= std::fgetc(file) == '\n' ? 1 : 0;
}

void ScanCodeV(std::FILE* file, DoubleMatrix2D& surface) {
    SkipLines(file, 3);
    double* height = surface[0];
    // The space in the format also takes the line ends, so rows of numbers read as one stream. The
    // loop stops at the end of the file or at the first text that is no number, and nothing checks
    // the surface's size, so it must have room for each number.
    for (std::int64_t count = 0; std::fscanf(file, "%" SCNd64 " ", &count) == 1;)
        *height++ = count != -32768 ? static_cast<double>(count) * metersPerGridCount : surface.NoData();
}

void PrintCodeV(std::FILE* file, const DoubleMatrix2D& surface) {
    int written = 0;
    for (const double height : surface.Values()) {
        const double scaled = height * (1 / metersPerGridCount);
        // The cast cuts towards zero, so half a count is added away from zero first: 2.6 becomes
        // 3.1 and then 3, and -2.6 becomes -3.
        std::fprintf(file, "%8" PRId64, static_cast<std::int64_t>(scaled + std::copysign(0.5, scaled)));
        if (++written % 10 == 0) std::fputs("\r\n", file);
    }
}

void ScanSdf(std::FILE* file, DoubleMatrix2D& surface) {
    SkipLines(file, 14);
    double* height = surface[0];
    for (double number = 0; std::fscanf(file, "%lf ", &number) == 1;) *height++ = number;
}

void PrintSdf(std::FILE* file, const DoubleMatrix2D& surface) {
    for (const double height : surface.Values()) std::fprintf(file, "%.15f\r\n", height);
}

void ScanXyz(std::FILE* file, DoubleMatrix2D& surface) {
    SkipLines(file, 14);
    std::array<char, 512> text{};
    // The rest of the line is taken as text of up to 511 characters, which with the terminator
    // fills the array. Row and column index the surface directly and must lie inside it. A line
    // that does not begin with two integers ends the loop.
    for (int column = 0, row = 0; std::fscanf(file, "%d %d %511[^\r\n]", &column, &row, text.data()) == 3;)
        surface[row][column] = std::atof(text.data()) * 1e-6;
}

void PrintXyz(std::FILE* file, const DoubleMatrix2D& surface) {
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column)
            std::fprintf(file, "%d %d %.8g\r\n", column, row, surface[row][column] * 1e6);
    }
}

void ScanAscii(std::FILE* file, DoubleMatrix2D& surface) {
    SkipLines(file, 16);
    double* height = surface[0];
    // Counts from 0x7FFFFFF8 upwards mark a hole; smaller ones, negative ones included, are
    // heights.
    for (int count = 0; std::fscanf(file, "%d ", &count) == 1;)
        *height++ = count < 0x7FFFFFF8 ? count * metersPerPhaseCount : surface.NoData();
}

void PrintAscii(std::FILE* file, const DoubleMatrix2D& surface) {
    int written = 0;
    for (const double height : surface.Values()) {
        // The cast cuts towards zero without rounding. A height of 1e-6 m is about 103565 counts,
        // far inside the range of an int.
        std::fprintf(file, "%d ", static_cast<int>(height * (1 / metersPerPhaseCount)));
        if (++written % 10 == 0) std::fputs("\r\n", file);
    }
}

// Runs the whole path from Open to Close around `read`. The element's status is checked here, so a
// callback need not do it, and a failed read ends the run.
template <class Read>
void ReadMeasurement(const std::filesystem::path& path, Read read) {
    const std::unique_ptr<DataFiler> filer = OpenFiler("Ascii", path, DataFiler::ReadOnly);
    auto& element = dynamic_cast<MeasurementElement&>(*filer->GetElement(DataElementCategory::Measurement));
    read(element);
    Check(element.GetStatus());
    CloseFiler(*filer);
}

/// The intensity is the first frame of the block, and its read only counts the values of the others.
bool AddIntensityRow() {
    // One frame of 32 would take about 0.03 of the time if cost followed the frames read. The
    // limit of 0.25 leaves room for opening the file and for passing over the other frames.
    return AddRow("Ascii: one of 32 frames of 512 x 512, against the whole read", AtMost(0.25), [](Trial& trial) {
        const std::filesystem::path path = trial.Path("frames");
        {
            // This block ends before the timing, so the frames and the writing filer are gone when
            // the reads begin.
            const FrameBuffer frames = MakeFrames(ElementRes::Resolution12, 512, 512, 32);
            const std::unique_ptr<DataFiler> filer = OpenFiler("Ascii", path, DataFiler::Create);
            auto& element =
                dynamic_cast<MeasurementElement&>(*filer->CreateElement("Part", DataElementCategory::Measurement));
            element.WriteMeasurement(static_cast<const DoubleMatrix2D*>(nullptr), &frames, nullptr);
            Check(element.GetStatus());
            CloseFiler(*filer);
        }
        const auto intensity = [&] {
            ReadMeasurement(path, [](MeasurementElement& element) {
                IntMatrix2D read;
                element.ReadIntensity(read, nullptr);
            });
        };
        const auto frames = [&] {
            ReadMeasurement(path, [](MeasurementElement& element) {
                FrameBuffer read;
                element.ReadFrameBuffer(read, nullptr);
            });
        };
        trial.Compare(intensity, frames);
    });
}

// The two decltypes take the function types from SurfaceRows, so a change of signature there shows
// up here as a compile error.
bool AddRows(const char* format, decltype(SurfaceRows::bareRead) scan, decltype(SurfaceRows::bareWrite) print) {
    return SurfaceRows{format, format, side, scan, TimesAsFast(5), print, TimesAsFast(2.5)}.Add();
}

// These initialisers run before main, so the rows are registered by the time the benchmarks start.
// A braced list is evaluated from left to right, which fixes their order.
const bool rows[] = {
    AddRows("CodeV", ScanCodeV, PrintCodeV),
    AddRows("SDF", ScanSdf, PrintSdf),
    AddRows("XYZ", ScanXyz, PrintXyz),
    AddRows("Ascii", ScanAscii, PrintAscii),
    AddIntensityRow(),
};

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
