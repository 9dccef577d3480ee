/*
 * Checks the data containers: windows, matrices, frame buffers, the texts of enumerations and the
 * context that holds a window. Several tests build sample data, alter it or make a request that
 * has to be refused, and then compare it with a freshly built sample. Windows are written as first
 * row, first column, width and height, and the expected numbers depend on that order.
 */
#include <climits>
#include <cmath>
#include <limits>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

TEST(Window, ArithmeticHoldsAtTheEndsOfTheRange) {
    const Window2D camera(0, 0, 640, 480);
    EXPECT_EQ(camera.Intersection({-10, -10, 20, 20}), Window2D(0, 0, 10, 10));
    // From column 6 there are 640 - 6 = 634 columns left, and from row 5 there are 480 - 5 = 475
    // rows. Start plus extent exceeds INT_MAX here, so the ends cannot be computed in plain int.
    EXPECT_EQ(camera.Intersection({5, 6, INT_MAX, INT_MAX}), Window2D(5, 6, 634, 475));
    EXPECT_TRUE(camera.IsDisjoint({INT_MAX, INT_MAX, INT_MAX, INT_MAX}));
    EXPECT_TRUE(camera.IsDisjoint({INT_MIN, INT_MIN, INT_MIN, INT_MIN}));
    EXPECT_TRUE(camera.IsDisjoint({480, 0, 5, 5}));
    // The columns end at 700 + 10 = 710. The rows from INT_MIN to 480 are more than an int can
    // count, so the height saturates at INT_MAX.
    EXPECT_EQ(camera.Union({INT_MIN, 700, 10, 1}), Window2D(INT_MIN, 0, 710, INT_MAX));
    EXPECT_EQ(Window2D(5, 6, 10, 3).QuadAligned(), Window2D(4, 4, 12, 4));
    EXPECT_EQ(Window2D(5, 6, 10, 3).QuadAligned().Intersection({0, 0, 14, 7}), Window2D(4, 4, 10, 3));
    // Starts round down and ends round up to multiples of four, also below zero: columns -5 to -3
    // become -8 to 0, and rows -3 to -1 become -4 to 0.
    EXPECT_EQ(Window2D(-3, -5, 2, 2).QuadAligned(), Window2D(-4, -8, 8, 4));
    EXPECT_EQ(Window2D(1, 1, INT_MAX, INT_MAX).QuadAligned(), Window2D(0, 0, INT_MAX, INT_MAX));
}

TEST(Matrix, StartsInPixelsOfUnknownSizeAndInMetresOrCounts) {
    const DoubleMatrix2D heights(sampleWindow);
    const IntMatrix2D counts;
    for (const UnitManager* lateral : {&heights.GetXUnitManager(), &heights.GetYUnitManager(),
                                       &counts.GetXUnitManager(), &counts.GetYUnitManager()}) {
        EXPECT_EQ(lateral->GetType(), UnitConverter::LateralCat);
        EXPECT_EQ(lateral->GetConverter()->GetUnit(), Unit(Unit::Pixels));
        EXPECT_FALSE(lateral->GetConverter()->GetParameter(0) > 0);
    }
    EXPECT_EQ(heights.GetZUnitManager().GetType(), UnitConverter::HeightCat);
    EXPECT_EQ(heights.GetZUnitManager().GetConverter()->GetUnit(), Unit(Unit::Meters));
    EXPECT_EQ(counts.GetZUnitManager().GetConverter()->GetUnit(), Unit(Unit::Counts));

    EXPECT_EQ(Window2D(heights), sampleWindow);
    EXPECT_EQ(heights[5][6], 0.0);
    EXPECT_TRUE(heights.IsNoData(std::numeric_limits<double>::max()));
    EXPECT_TRUE(heights.IsNoData(NAN));
    EXPECT_FALSE(heights.IsNoData(-std::numeric_limits<double>::max()));
    EXPECT_TRUE(counts.IsNoData(0x7FFFFFF8));
    EXPECT_FALSE(counts.IsNoData(0x7FFFFFF7));
}

TEST(Matrix, AnImpossibleSizeIsAStatusAndChangesNothing) {
    DoubleMatrix2D surface = SampleSurface();
    EXPECT_EQ(surface.Resize(0, 0, -1, 1).GetCode(), StatusCode::InvalidArgument);
    EXPECT_EQ(surface.Resize(INT_MAX, 0, 2, 2).GetCode(), StatusCode::InvalidArgument);
    // About 2^62 doubles exceed a 64-bit byte count, which makes the size invalid. The 2^56
    // doubles of the next call need 2^59 bytes, a number that can be expressed but not allocated,
    // hence the different code.
    EXPECT_EQ(surface.Resize(0, 0, INT_MAX, INT_MAX).GetCode(), StatusCode::InvalidArgument);
    EXPECT_EQ(surface.Resize(0, 0, 1 << 28, 1 << 28).GetCode(), StatusCode::OutOfMemory);
    EXPECT_TRUE(SameValues(surface, SampleSurface()));
}

TEST(Matrix, CopiesAreDeepAndResizingKeepsTheUnits) {
    DoubleMatrix2D surface = SampleSurface();
    const DoubleMatrix2D copy = surface;
    surface.Resize(0, 0, 2, 2);
    EXPECT_EQ(surface.GetZUnitManager().GetConverter()->GetParameter(0), sampleWavelength);
    EXPECT_TRUE(SameValues(copy, SampleSurface()));
}

TEST(Matrix, ArithmeticAndExtremesPassOverNoData) {
    IntMatrix2D counts(0, 0, 5, 1);
    std::ranges::copy(std::array{2500, -2500, 0x7FFFFFF8, 0x7FFFFFFF, 999}, counts[0]);
    // Each product is cut towards zero before the addition: 2500 gives 2 and then 12, -2500 gives
    // -2 and then 8, 999 gives 0 and then 10. Rounding to nearest would make the last one 11. The
    // two no-data values stay as they are.
    counts.TimesEquals(0.001);
    counts.PlusEquals(10);
    EXPECT_THAT(std::vector(counts[0], counts[1]), testing::ElementsAre(12, 8, 0x7FFFFFF8, 0x7FFFFFFF, 10));
    EXPECT_EQ(SurfaceStats::Calculate(counts).peak, 12);

    DoubleMatrix2D heights = SampleSurface(1.0);
    heights[0][0] = NAN;
    EXPECT_EQ(PeakValley::Calculate(heights).peak, 4500);
    EXPECT_EQ(PeakValley::Calculate(heights).valley, -722);
    heights.SetAll(heights.NoData());
    EXPECT_FALSE(PeakValley::Calculate(heights).hasData);
}

TEST(Frames, LieOnTheGridWithZeroPadding) {
    FrameBuffer frames = SampleFrames(12, 2);
    ASSERT_EQ(frames.GetAllocatedWindow(), Window2D(0, 4, 8, 12));
    const std::uint16_t* const raw = frames.GetRawFrame<std::uint16_t>(1);
    // Raw rows are eight pixels apart, the aligned width. The sample window starts at row 3,
    // column 5, so offset 24 is padding in column 4 and offset 25 is the window's first pixel.
    EXPECT_EQ(raw[3 * 8], 0);
    EXPECT_EQ(raw[3 * 8 + 1], SamplePixel(1, 0, 0, 12));

    const std::unique_ptr<DataWindow2D<std::uint16_t>> view(frames.GetMatrix16(1));
    EXPECT_EQ(Window2D(*view), sampleWindow);
    EXPECT_EQ((*view)[5][6], SamplePixel(1, 5, 6, 12));
    // The largest 12-bit value, 2^12 - 1, marks missing data in this view.
    EXPECT_TRUE(view->IsNoData(4095));
    EXPECT_EQ(frames.GetMatrix8(0), nullptr);
    EXPECT_EQ(frames.GetMatrix16(2), nullptr);

    EXPECT_EQ(frames.ReAllocate(ElementRes::Unknown, sampleWindow, 1).GetCode(), StatusCode::InvalidArgument);
    EXPECT_EQ(frames.ReAllocate(ElementRes::Resolution8, {1, 1, INT_MAX, 1}, 1).GetCode(), StatusCode::InvalidArgument);
    EXPECT_EQ(frames.ReAllocate(ElementRes::Resolution8, {0, 0, 1 << 20, 1 << 20}, 1 << 20).GetCode(),
              StatusCode::OutOfMemory);
    EXPECT_TRUE(SameFrames(frames, SampleFrames(12, 2)));
}

TEST(Frames, ReallocatingCountsEveryFrameAsAcquiredAndScansBottomUp) {
    FrameBuffer frames;
    EXPECT_EQ(frames.GetNumberOfFrames(), 0);
    frames.SetAcquiredFrameCount(9);
    frames.SetScanDirection(ScanDirection::TopDown);
    // Success resets the acquired count from 9 to the 4 new frames and the scan direction to
    // bottom up. Rows -5 to -2 widen to -8 to 0, and columns 2 to 5 widen to 0 to 8.
    ASSERT_TRUE(frames.ReAllocate(ElementRes::Resolution10, {-5, 2, 3, 3}, 4).IsSuccess());
    EXPECT_EQ(frames.GetAllocatedWindow(), Window2D(-8, 0, 8, 8));
    EXPECT_EQ(frames.GetNumberOfFrames(), 4);
    EXPECT_EQ(frames.GetAcquiredFrameCount(), 4);
    EXPECT_EQ(frames.GetScanDirection(), ScanDirection::BottomUp);
    EXPECT_EQ(frames.GetBytesPerPixel(), 2);
    EXPECT_EQ(frames.GetMaxValue(), 1023);
    frames.SetAcquiredFrameCount(40);
    EXPECT_EQ(frames.GetNumberOfFrames(), 4);
}

TEST(Texts, OfTheEnumerationsConvertBothWays) {
    for (std::uint32_t value = 0; value <= 5; ++value) {
        const auto category = static_cast<DataElementCategory>(value);
        const auto type = static_cast<ElementDataType>(value);
        EXPECT_EQ(DataElement::ToDataElementCategory(DataElement::ToString(category)), category);
        EXPECT_EQ(DataElement::ToElementDataType(DataElement::ToString(type)), type);
    }
    EXPECT_EQ(DataElement::ToString(DataElementCategory::SystemCharacterization), "SystemCharacterization");
    EXPECT_EQ(DataElement::ToString(ElementDataType::Frames), "FrameBuffer");
    EXPECT_EQ(DataElement::ToDataElementCategory("No such kind"), DataElementCategory::Unknown);
}

TEST(Context, TakesBackThePartThatItHolds) {
    DataContext context;
    context.SetWindow(new Window2D(sampleWindow));
    // The context owns its window, so a setter that deleted the old one without comparing pointers
    // would leave the next line reading freed memory.
    context.SetWindow(context.GetWindow());
    EXPECT_EQ(*context.GetWindow(), sampleWindow);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
