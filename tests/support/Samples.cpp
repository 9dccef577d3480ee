/*
 * Builds the matrices and frames that the samples should hold, and compares them with what a filer
 * returned. Values come from a function of row and column, counted from the window's own origin,
 * which MakeMatrix turns into cells. The SameValues overloads and SameFrames all end in Compare,
 * which returns an assertion result that names the first differing cell.
 */
#include "tests/support/Samples.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Vosk::Dodivizod::Tests {
namespace {

// Asks for each value once, row by row, and stores no-data where there is none. The no-data value
// passes through double on the way, which holds a 32-bit integer exactly. For an integer matrix
// the cast drops any fraction.
template <class T>
DataMatrix2D<T> MakeMatrix(const Window2D& window, const CellValue& value) {
    DataMatrix2D<T> matrix(window);
    matrix.GetXUnitManager().SetConverter(std::make_unique<LateralConverter>(1.5e-6));
    matrix.GetYUnitManager().SetConverter(std::make_unique<LateralConverter>(1.5e-6));
    for (int row = 0; row < window.Height(); ++row) {
        for (int column = 0; column < window.Width(); ++column) {
            matrix[row][column] = static_cast<T>(value(row, column).value_or(matrix.NoData()));
        }
    }
    return matrix;
}

// Cuts the window to the extent of `expected` first, so `window` may reach past it. `actual` must
// then cover exactly that part, even if the values would match.
template <class T>
testing::AssertionResult Compare(const DataWindow2D<T>& actual, const DataWindow2D<T>& expected, double tolerance,
                                 const Window2D* window) {
    const Window2D part = window != nullptr ? window->Intersection(expected) : Window2D(expected);
    if (Window2D(actual) != part) {
        return testing::AssertionFailure() << "the window is " << testing::PrintToString(Window2D(actual)) << ", not "
                                           << testing::PrintToString(part);
    }
    for (int row = 0; row < part.Height(); ++row) {
        for (int column = 0; column < part.Width(); ++column) {
            const T got = actual[row][column];
            // `part` is in absolute coordinates, while both matrices are indexed from their own
            // origins. With `expected` starting at row 3, column 5 and a part starting at row 4,
            // column 6, cell [0][0] of `actual` is compared with [1][1] of `expected`.
            const T wanted = expected[row + part.RowStart() - expected.RowStart()]
                                     [column + part.ColumnStart() - expected.ColumnStart()];
            // A hole matches only a hole. Otherwise the difference is taken in double, where
            // 32-bit integers cannot overflow, and a NaN in `got` fails because it compares false.
            const bool same = expected.IsNoData(wanted)
                                  ? actual.IsNoData(got)
                                  : std::abs(static_cast<double>(got) - static_cast<double>(wanted)) <= tolerance;
            // The unary plus promotes an 8-bit pixel to int, so that it prints as a number and not
            // as a character.
            if (!same)
                return testing::AssertionFailure()
                       << "[" << row << "][" << column << "] is " << +got << ", not " << +wanted;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace

Path SamplePath(const std::string& name) { return Path(SAMPLE_DIRECTORY) / name; }

DoubleMatrix2D MakeSurface(const Window2D& window, const CellValue& value) {
    DoubleMatrix2D surface = MakeMatrix<double>(window, value);
    // Labels the values without converting them, so `value` must already return metres. The
    // factors 0.5 and 1.25 also appear in sampleFringe and must change together with it.
    surface.GetZUnitManager().SetConverter(
        std::make_unique<HeightConverter>(Unit::Meters, sampleWavelength, 0.5, 1.25));
    return surface;
}

IntMatrix2D MakeIntMatrix(const Window2D& window, const CellValue& value) {
    return MakeMatrix<std::int32_t>(window, value);
}

// Row 2, column 3 has the count 2000 - 111 - 500 = 1389, which is 1.389e-6 m at the default scale.
// The hole and the counts move with the window, since both are counted from its origin.
DoubleMatrix2D SampleSurface(double metersPerCount, int member, const Window2D& window, bool withHole) {
    return MakeSurface(window, [=](int row, int column) -> std::optional<double> {
        if (withHole && IsSampleHole(row, column)) return std::nullopt;
        return SampleCount(row, column, member) * metersPerCount;
    });
}

DoubleMatrix2D RowInWaves(const std::vector<double>& heights, double wavelength) {
    DoubleMatrix2D surface(10, 20, static_cast<int>(heights.size()), 1);
    surface.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(Unit::Waves, wavelength));
    // The matrix is as wide as the list is long, so the copy fills its single row exactly.
    std::ranges::copy(heights, surface[0]);
    return surface;
}

// `bits` must be at least 8, because SamplePixel shifts left by bits - 8.
IntMatrix2D SampleIntensity(int bits) {
    return MakeIntMatrix(sampleWindow, [=](int row, int column) { return SamplePixel(0, row, column, bits); });
}

FrameBuffer SampleFrames(int bits, int frames, const Window2D& window) {
    FrameBuffer stack;
    EXPECT_TRUE(stack.ReAllocate(static_cast<ElementRes>(bits), window, frames).IsSuccess());
    const auto fill = [bits]<class Pixel>(DataWindow2D<Pixel> frame, int index) {
        for (int row = 0; row < frame.Height(); ++row) {
            for (int column = 0; column < frame.Width(); ++column) {
                // Wraps values that outgrow the resolution: frame 5, row 1, column 0 gives 260,
                // which is stored as 4 in 8 bits.
                frame[row][column] = static_cast<Pixel>(SamplePixel(index, row, column, bits) % (1 << bits));
            }
        }
    };
    for (int index = 0; index < frames; ++index) {
        bits == 8 ? fill(stack.GetFrame<std::uint8_t>(index, stack), index)
                  : fill(stack.GetFrame<std::uint16_t>(index, stack), index);
    }
    return stack;
}

testing::AssertionResult SameValues(const DataWindow2D<double>& actual, const DataWindow2D<double>& expected,
                                    double tolerance, const Window2D* window) {
    return Compare(actual, expected, tolerance, window);
}

testing::AssertionResult SameValues(const DataWindow2D<std::int32_t>& actual,
                                    const DataWindow2D<std::int32_t>& expected, const Window2D* window) {
    return Compare(actual, expected, 0.0, window);
}

testing::AssertionResult SameFrames(const FrameBuffer& actual, const FrameBuffer& expected, const Window2D* window) {
    // Checked before any frame is fetched, so that the loop's index and the pixel type chosen from
    // `expected` suit both buffers.
    if (actual.GetElementRes() != expected.GetElementRes() ||
        actual.GetNumberOfFrames() != expected.GetNumberOfFrames()) {
        return testing::AssertionFailure()
               << actual.GetNumberOfFrames() << " frames of " << actual.GetElementRes() << " bits, not "
               << expected.GetNumberOfFrames() << " of " << expected.GetElementRes();
    }
    for (int index = 0; index < expected.GetNumberOfFrames(); ++index) {
        // The argument's value is unused; it only tells the lambda which pixel type to read.
        const auto compare = [&]<class Pixel>(Pixel) {
            return Compare(actual.GetFrame<Pixel>(index, actual), expected.GetFrame<Pixel>(index, expected), 0.0,
                           window);
        };
        testing::AssertionResult same =
            expected.GetBytesPerPixel() == 1 ? compare(std::uint8_t{}) : compare(std::uint16_t{});
        if (!same) return same << " in frame " << index;
    }
    return testing::AssertionSuccess();
}

void ExpectSampleFields(DataAttributes& attributes, const std::string& fieldsFile) {
    std::istringstream lines(ReadBytes(SamplePath(fieldsFile)));
    int count = 0;
    // Each line is name, kind and value, parted by tabs. The loop ends at the first entry that
    // lacks one of the three.
    for (std::string name, kind, value;
         std::getline(lines, name, '\t') && std::getline(lines, kind, '\t') && std::getline(lines, value); ++count) {
        if (kind == "number") {
            const double expected = std::stod(value);
            // A text header holds a float with six digits; an integer is exact everywhere.
            const double tolerance = expected == std::trunc(expected) ? 0.0 : std::abs(expected) * 1e-6;
            // The fallback -987.654 stands out in the failure message when an attribute is
            // missing, as "(absent)" does for texts.
            EXPECT_NEAR(attributes.GetAttribute(name, -987.654), expected, tolerance) << name;
        } else {
            // Turns each written backslash and n into a line feed. The search resumes at the line
            // feed just inserted, which cannot match again, so the loop ends.
            for (std::size_t at = 0; (at = value.find("\\n", at)) != std::string::npos;) value.replace(at, 2, "\n");
            EXPECT_EQ(attributes.GetAttribute(name, std::string("(absent)")), value) << name;
        }
    }
    // Without this, a list with no complete entry would pass without a single comparison.
    EXPECT_GT(count, 0) << fieldsFile;
}

}  // namespace Vosk::Dodivizod::Tests
