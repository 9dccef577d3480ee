#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/StorageTest.h"

// The sample files and the values that they hold; tests/data/README.md describes them.
namespace Vosk::Dodivizod::Tests {

/// Off the 4-pixel grid on every side.
inline constexpr Window2D sampleWindow(3, 5, 7, 6);
inline constexpr double sampleWavelength = 6.328e-7;
/// The height of one fringe in the samples: wavelength × scale factor × obliquity.
inline constexpr double sampleFringe = sampleWavelength * 0.5 * 1.25;

Path SamplePath(const std::string& name);

constexpr int SampleCount(int row, int column, int member = 0) { return 1000 * row - 37 * column - 500 + 100 * member; }
constexpr bool IsSampleHole(int row, int column) { return row == 1 && column == 2; }
constexpr int SamplePixel(int frame, int row, int column, int bits) {
    return (50 * frame + 10 * row + column) << (bits - 8);
}

/// The value at a row and column that count from the window's origin; nothing for no-data.
using CellValue = std::function<std::optional<double>(int row, int column)>;

/// In metres, with the samples' wavelength, scale factor and obliquity, and pixels of 1.5 µm.
DoubleMatrix2D MakeSurface(const Window2D& window, const CellValue& value);
IntMatrix2D MakeIntMatrix(const Window2D& window, const CellValue& value);
/// The samples' counts times `metersPerCount`.
DoubleMatrix2D SampleSurface(double metersPerCount = 1e-9, int member = 0, const Window2D& window = sampleWindow,
                             bool withHole = true);
/// A single row of heights in waves, from row 10 and column 20.
DoubleMatrix2D RowInWaves(const std::vector<double>& heights, double wavelength = 0.5e-6);
/// The samples' first frame.
IntMatrix2D SampleIntensity(int bits = 8);
FrameBuffer SampleFrames(int bits, int frames = 3, const Window2D& window = sampleWindow);

/// `actual` is the part of `expected` inside `window` (null: all of it), with no-data at the same points.
testing::AssertionResult SameValues(const DataWindow2D<double>& actual, const DataWindow2D<double>& expected,
                                    double tolerance = 0.0, const Window2D* window = nullptr);
testing::AssertionResult SameValues(const DataWindow2D<std::int32_t>& actual,
                                    const DataWindow2D<std::int32_t>& expected, const Window2D* window = nullptr);
/// Likewise for every frame; the resolution and the number of frames are equal too.
testing::AssertionResult SameFrames(const FrameBuffer& actual, const FrameBuffer& expected,
                                    const Window2D* window = nullptr);

/// Expects every attribute that the sample's ".fields" file lists.
void ExpectSampleFields(DataAttributes& attributes, const std::string& fieldsFile);

}  // namespace Vosk::Dodivizod::Tests
