#pragma once

#include <array>
#include <ostream>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {

struct Format {
    const char* name;
    /// A sample file with a surface.
    const char* sample;
    /// The step in metres, as a constant and as a share of the surface's largest magnitude.
    double fixedStep;
    double relativeStep;
    bool keepsOrigin;
    bool holdsHoles;
};

/// The step of the classic formats' phase counts at the longest fringe that a sample has.
inline constexpr double phaseStep = sampleFringe / 32768;

inline constexpr auto formats = std::to_array<Format>({
    {"HDF5", "container-measurement.h5", 0, 0, true, true},
    {"Legacy", "classic-1.bin", phaseStep, 0, true, true},
    {"CodeV", "codev.txt", 0, 1.0 / 32766, false, true},
    {"SDF", "sdf.txt", 1e-15, 0, false, false},
    {"AdePhaseShift", "ade-sequence.bin", 0, 1.0 / 32766, true, true},
    {"XYZ", "xyz.txt", 0, 1e-7, true, true},
    {"Ascii", "ascii-1.txt", phaseStep, 0, true, true},
});

inline void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

/// What the tests of several formats share.
class FormatTest : public StorageTest {
protected:
    /// One that every format stores with its window.
    static DoubleMatrix2D PlainSurface() { return SampleSurface(1e-9, 0, {0, 0, 7, 6}, false); }

    static testing::AssertionResult WithinStep(const Format& format, const DoubleMatrix2D& read,
                                               const DoubleMatrix2D& written) {
        const PeakValley extremes = PeakValley::Calculate(written);
        const double step = format.fixedStep + format.relativeStep * std::max(extremes.peak, -extremes.valley);
        const Window2D window =
            format.keepsOrigin ? Window2D(written) : Window2D(0, 0, written.Width(), written.Height());
        const DataWindow2D<double> expected(window, const_cast<double*>(written[0]), written.Width(), written.NoData());
        return SameValues(read, expected, step);
    }
};

/// A test that runs once for each format.
class EveryFormat : public FormatTest, public testing::WithParamInterface<Format> {
protected:
    const std::string format = GetParam().name;
};

}  // namespace Vosk::Dodivizod::Tests
