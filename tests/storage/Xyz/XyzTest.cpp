/*
 * Checks the XYZ text format through a filer: what it reads, the bytes it writes and the status
 * that a damaged list leaves. The damage tests keep the sample's header, put a point list of their
 * own behind it in the scratch file, and compare the surface read back with one built cell by
 * cell. A point is column, row and height in micrometres, while the matrices hold metres, so 1.5
 * in a list is 1.5e-6 in a surface. A line that starts with # closes the list.
 */
#include <cmath>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

// The count at the sample's first cell is -500, so its height is -5e-8 m, which the file holds as
// -0.05.
constexpr double metersPerCount = 1e-10;
// Leaves room for the conversion between micrometres and metres, yet stays ten orders of magnitude
// below one count.
constexpr double roundingError = 1e-20;

class Xyz : public StorageTest {
protected:
    // The first # line ends the header, so the list's own closing # line stays in the result. The
    // bytes must contain a header that ends this way.
    static std::string PointsIn(const std::string& bytes) { return bytes.substr(bytes.find("#\r\n") + 3); }

    /// The sample's header, followed by `points`.
    Path WithPoints(const std::string& points) const {
        const std::string sample = ReadBytes(SamplePath("xyz.txt"));
        // Each call overwrites the one scratch file, so a path from an earlier call then leads to
        // the new list.
        WriteBytes(Scratch(), sample.substr(0, sample.size() - PointsIn(sample).size()) + points);
        return Scratch();
    }
};

TEST_F(Xyz, TheSampleReadsWholeAndInWindows) {
    const auto filer = Open("XYZ", SamplePath("xyz.txt"));
    MeasurementElement& element = MeasurementOf(*filer);
    // A window is row, column, width, height. The sample covers rows 3 to 8 and columns 5 to 11,
    // so the second window lies inside it and includes the hole at row 4, column 7. The third
    // reaches past it and is cut to rows 3 and 4, columns 9 to 11.
    for (const Window2D& window : {sampleWindow, Window2D(4, 6, 3, 2), Window2D(0, 9, 99, 5)}) {
        DoubleMatrix2D surface;
        element.ReadSurface(surface, &window);
        EXPECT_TRUE(SameValues(surface, SampleSurface(metersPerCount), roundingError, &window));
    }
    EXPECT_EQ(element.GetSurfaceDataSize(), PointsIn(ReadBytes(SamplePath("xyz.txt"))).size());
    EXPECT_EQ(element.GetSurfaceZConverter()->GetConverter()->GetUnit(), Unit::MicroMeters);
    EXPECT_EQ(element.GetIntensityZConverter(), nullptr);

    DoubleMatrix2D fringes;
    // The unit set on the matrix before the read decides the unit of the result. One fringe is
    // 3.955e-7 m, so one count is about 2.5e-4 fringes, far above the tolerance of 1e-7.
    fringes.GetZUnitManager().SetConverter(new HeightConverter(Unit::Fringes));
    element.ReadSurface(fringes, nullptr);
    EXPECT_TRUE(SameValues(fringes, SampleSurface(metersPerCount / sampleFringe), 1e-7));
}

TEST_F(Xyz, AWrittenListHasTheExpectedBytes) {
    WriteSurface("XYZ", Scratch(), SampleSurface(metersPerCount));
    EXPECT_EQ(PointsIn(ReadBytes(Scratch())), PointsIn(ReadBytes(SamplePath("xyz.txt"))));

    DoubleMatrix2D surface(4, -1, 2, 2);
    // Fills both rows in one run: row 4 gets 1.23456789e-6 and the hole, row 5 the other two. The
    // heights show eight-digit rounding, a small negative exponent and a large positive one; the
    // start column of -1 shows a signed coordinate.
    std::ranges::copy(std::array<double, 4>{1.23456789e-6, NAN, -1e-11, 123.456789}, surface[0]);
    const IntMatrix2D passedOver = SampleIntensity();
    for (const int compact : {0, 1}) {
        const auto filer = Open("XYZ", Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        element.GetAttributes()->SetAttribute("Compact", compact);
        element.WriteMeasurement(&surface, &passedOver, nullptr);
        EXPECT_FALSE(element.HasIntensityData());
        // Compact drops the line of a no-data point; without it the point is written as "No Data".
        const std::string points = std::string("-1 4 1.2345679\r\n") + (compact ? "" : "0 4 No Data\r\n") +
                                   "-1 5 -1e-05\r\n0 5 1.2345679e+08\r\n#\r\n";
        EXPECT_EQ(element.GetSurfaceDataSize(), points.size());
        Close(*filer);
        EXPECT_EQ(PointsIn(ReadBytes(Scratch())), points);
        // The last height sets this tolerance: 123.456789 m is stored as 1.2345679e+08 µm and
        // comes back 1e-6 m off. The byte comparison above covers the small heights.
        EXPECT_TRUE(SameValues(ReadSurface("XYZ", Scratch()), surface, 1e-5));
    }
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(Xyz, ALargeSurfaceKeepsEightDigits) {
    const DoubleMatrix2D surface = MakeSurface({0, 0, 200, 150}, [](int row, int column) -> std::optional<double> {
        if ((row + column) % 7 == 0) return std::nullopt;
        // The heights stay below 1 µm, so the eighth digit is worth at most 1e-8 µm, or 1e-14 m.
        // Rounding may be off by half of that, and the 0.51e-14 below adds a little for the
        // conversion.
        return 1e-6 * std::sin(row * 200 + column);
    });
    WriteSurface("XYZ", Scratch(), surface);
    EXPECT_TRUE(SameValues(ReadSurface("XYZ", Scratch()), surface, 0.51e-14));
}

TEST_F(Xyz, PointsMayComeInAnyOrderAndSpacing) {
    // The last entry for a cell wins: column 6 goes from 9 to 1.5, and column 5 from 9 to no-data.
    // Columns 4 and 12 lie just outside the grid and are passed over, as is the lowest 32-bit row,
    // from which subtracting the start row would overflow. The final point is spread over three
    // lines, and text behind the closing # is ignored.
    const Path path = WithPoints(
        "6 3 9\n5 3 9\n\n\t+6\t3  +1.5e0 \r5 3 nO dATA \t\n4 3 9\n12 3 9\n5 -2147483648 9\n11\n8\n-2\n#and the rest");
    const DoubleMatrix2D expected = MakeSurface(sampleWindow, [](int row, int column) -> std::optional<double> {
        if (row == 0 && column == 1) return 1.5e-6;
        return row == 5 && column == 6 ? std::optional(-2e-6) : std::nullopt;
    });
    EXPECT_TRUE(SameValues(ReadSurface("XYZ", path), expected, roundingError));
}

TEST_F(Xyz, AHeightTooSmallForADoubleIsZero) {
    // The last height is half of the smallest positive double, a tie that rounds to zero.
    // Underflow is therefore accepted, unlike the overflow of 1e999 in the next test.
    const Path path = WithPoints("5 3 1e-400\r\n6 3 -2.5e-330\r\n7 3 0x1p-1075\r\n#\r\n");
    const DoubleMatrix2D surface = ReadSurface("XYZ", path);
    const DoubleMatrix2D expected = MakeSurface(
        sampleWindow, [](int row, int column) { return row == 0 && column < 3 ? std::optional(0.0) : std::nullopt; });
    EXPECT_TRUE(SameValues(surface, expected, 0.0));
    // The comparison above takes -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(surface[0][1]));
}

TEST_F(Xyz, ADamagedOrCutListFailsAndInventsNothing) {
    const DoubleMatrix2D firstPointOnly = MakeSurface(
        sampleWindow, [](int row, int column) { return row + column == 0 ? std::optional(1e-6) : std::nullopt; });
    // Each rest follows one good point, which must survive while the other cells stay no-data. "6
    // 3" may not borrow the 7 of the next line as its height. 4294967302 is 2^32 + 6 and would
    // become column 6 if cut to 32 bits. "99 99 abc" shows that a point outside the grid still
    // needs a valid height.
    const std::string rests[] = {
        "",
        "6",
        "6 3 ",
        "6 3 0.12",
        "6 3 No",
        " #\n",
        "6 3\n#\n",
        "6 3\n7 3 1\n#\n",
        "6 3 abc\n#\n",
        "6 3 1,5\n#\n",
        "6 3 1e999\n#\n",
        "6 3 -inf\n#\n",
        "6 3 INF\n#\n",
        "6 3 infinity\n#\n",
        "6 3 nan\n#\n",
        "6 3 -0x1p1024\n#\n",
        "6 3 No Data\n7 3 NaN\n#\n",
        "6 3.5\n#\n",
        "6 3 No Data!\n#\n",
        "4294967302 3 1\n#\n",
        "99 99 abc\n#\n",
        "6 3 0." + std::string(100'000, '1') + "\n#\n",
    };
    for (const std::string& rest : rests) {
        SCOPED_TRACE(rest.substr(0, 20));
        const auto filer = Open("XYZ", WithPoints("5 3 1\n" + rest));
        DoubleMatrix2D surface;
        MeasurementElement& element = MeasurementOf(*filer);
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(Failed(element, StatusCode::InvalidContent));
        EXPECT_TRUE(SameValues(surface, firstPointOnly, roundingError));
    }
}

TEST_F(Xyz, PointsBehindAHeaderWithoutAGridAreDamage) {
    const struct {
        const char* grid;
        const char* points;
        bool offered;
    } cases[] = {
        {"\n5 3 0 6\r", nullptr, true},
        {"\n5 3 7 0\r", nullptr, true},
        {"\n0 0 0 0\r", nullptr, true},
        {"\n5 3 0 6\r", "5 3 1\r\n#\r\n", true},
        {"\n5 3 0 6\r", "\r\n \t\r\n#\r\n", false},
        {"\n5 3 0 6\r", "", false},
    };
    // Opening succeeds in each case. Values behind an empty grid make the element offer a surface,
    // so that the read can report them; blanks and a closing line alone count as no surface.
    for (const auto& [grid, points, offered] : cases) {
        SCOPED_TRACE(grid + std::string(points != nullptr ? points : "the sample's points"));
        const Path path = points != nullptr ? WithPoints(points) : CopyOfSample("xyz.txt");
        ReplaceText(path, "\n5 3 7 6\r", grid);
        const auto filer = Open("XYZ", path);
        EXPECT_TRUE(Succeeded(*filer));
        MeasurementElement& element = MeasurementOf(*filer);
        EXPECT_EQ(element.HasSurfaceData(), offered);
        DoubleMatrix2D surface;
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(offered ? Failed(element, StatusCode::ReadFailed, "There was more data than expected")
                            : Failed(element, StatusCode::NoSuchItem));
    }
}

TEST_F(Xyz, ValuesBehindTheClosingLineAreDamage) {
    const std::string points = PointsIn(ReadBytes(SamplePath("xyz.txt")));
    std::size_t half = 0;
    // Moves just behind the 21st line feed, since 21 lines are half of the grid's 7 by 6 cells.
    for (int line = 0; line < 21; ++line) half = points.find('\n', half) + 1;
    const struct {
        const char* grid;
        std::string points;
        int code;
    } cases[] = {
        {"\n5 3 7 6\r", "#\r\n" + points, StatusCode::ReadFailed},
        {"\n5 3 7 6\r", points.substr(0, half) + "#\r\n" + points.substr(half), StatusCode::ReadFailed},
        {"\n5 3 0 6\r", "#\r\n" + points, StatusCode::ReadFailed},
        {"\n5 3 7 6\r", points + points, StatusCode::ReadFailed},
        {"\n5 3 7 6\r", points + "x", StatusCode::ReadFailed},
        {"\n5 3 0 6\r", points + "x", StatusCode::ReadFailed},
        {"\n5 3 7 6\r", points + "\r\n \t\n\r\n", 0},
    };
    for (const auto& [grid, list, code] : cases) {
        SCOPED_TRACE(grid + list.substr(0, 20));
        const Path path = WithPoints(list);
        ReplaceText(path, "\n5 3 7 6\r", grid);
        const auto filer = Open("XYZ", path);
        EXPECT_TRUE(Succeeded(*filer));
        MeasurementElement& element = MeasurementOf(*filer);
        EXPECT_TRUE(element.HasSurfaceData());
        // The cast gives both list entries one type; a bare nullptr would keep the list's type
        // from being deduced.
        for (const Window2D* window : {static_cast<const Window2D*>(nullptr), &sampleWindow}) {
            DoubleMatrix2D surface;
            element.ReadSurface(surface, window);
            EXPECT_TRUE(code == 0 ? Succeeded(element) : Failed(element, code, "There was more data than expected"));
        }
        Close(*filer);
    }
}

TEST_F(Xyz, WithoutASurfaceTheHeaderIsStoredAlone) {
    const IntMatrix2D intensity = SampleIntensity();
    auto filer = Open("XYZ", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    element.GetAttributes()->SetAttribute("Comment", "kept");
    element.WriteMeasurement(nullptr, &intensity, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::DataMissing, "Surface data must exist"));
    Close(*filer);

    // The checks below fetch the element again, because the earlier reference came from the filer
    // replaced here.
    filer = Open("XYZ", Scratch());
    EXPECT_FALSE(MeasurementOf(*filer).HasSurfaceData());
    EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("Comment", std::string()), "kept");
}

TEST_F(Xyz, AWindowWithoutCellsIsNoSurface) {
    // Width 0 and height 4: unlike a null surface, which fails with DataMissing, this is written
    // successfully as a bare closing line.
    const DoubleMatrix2D noCells(2, 3, 0, 4);
    auto filer = Open("XYZ", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    element.WriteMeasurement(&noCells, noIntensity, nullptr);
    EXPECT_TRUE(Succeeded(element));
    EXPECT_FALSE(element.HasSurfaceData());
    Close(*filer);
    EXPECT_EQ(PointsIn(ReadBytes(Scratch())), "#\r\n");

    filer = Open("XYZ", Scratch());
    EXPECT_FALSE(MeasurementOf(*filer).HasSurfaceData());
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
