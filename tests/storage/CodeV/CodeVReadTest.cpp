/*
 * Checks how CodeV text grids are read: comment and title lines, a parameter line of keywords,
 * then a run of integer counts. Tests that need a special file write it to the scratch path, open
 * a filer on it and look at the status. Header faults are looked for on the filer right after
 * opening, faults among the counts on the element after ReadSurface. A count divided by the scale
 * is a height in waves, and the wavelength turns that into meters. A point whose count equals the
 * no-data count has no value.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/GridTextTest.h"
#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;
using CodeVRead = GridTextTest;

constexpr Window2D grid(0, 0, 7, 6);

TEST_F(CodeVRead, TheSampleReadsWithEveryFieldAndValue) {
    const Path path = CopyOfSample("codev.txt");
    const std::string bytes = ReadBytes(path);
    const std::unique_ptr<DataFiler> filer(DataFilerFactory::Open(path.wstring(), DataFiler::ReadWrite));
    ASSERT_NE(filer, nullptr);
    MeasurementElement& element = MeasurementOf(*filer);
    DataAttributes& attributes = *element.GetAttributes();
    ExpectSampleFields(attributes, "codev.fields");
    EXPECT_EQ(attributes.GetAttribute("Comment", ""s), "first line\nsecond line");
    EXPECT_EQ(attributes.GetAttribute("Title", L""s), L"A title");
    EXPECT_EQ(attributes.GetAttribute("CodeV Type", -1), 0);
    // Memory needs 42 values of 8 bytes, 336 in all. The file needs 8 characters for each of the
    // 42 counts and four line ends of 2 bytes, which makes 344; the last, partly filled line has
    // no line end.
    EXPECT_EQ(attributes.GetAttribute("memorySize", 0), 42 * 8);
    EXPECT_EQ(attributes.GetAttribute("fileSize", 0), 42 * 8 + 4 * 2);
    EXPECT_EQ(element.GetSurfaceDataSize(), 42U * 8 + 4 * 2);
    EXPECT_EQ(element.GetSurfaceYConverter(), element.GetSurfaceXConverter());
    EXPECT_EQ(element.GetSurfaceXConverter()->GetConverter()->GetParameter(0), 0.0);
    EXPECT_EQ(attributes.GetAttribute("Camera Width", -1), -1);  // It is a number with a unit only.
    EXPECT_FALSE(element.HasIntensityData());

    // The windows are the whole grid, a part inside it, and one that reaches past its 7 by 6
    // points, so that a read has to cope with points the file does not have.
    for (const Window2D window : {grid, Window2D(1, 1, 3, 2), Window2D(4, 6, 9, 9)}) {
        DoubleMatrix2D surface;
        element.ReadSurface(surface, &window);
        EXPECT_TRUE(SameValues(surface, SampleSurface(sampleWavelength / 4000, 0, grid), 1e-21, &window));
    }
    // The converter that the surface carries before the read decides the unit of the values. With
    // a scale of 4000 a count of 4000 reads as 1 in waves and as 4000 without units, while the
    // reads above expect meters.
    const auto readAs = [&](UnitConverter* converter) {
        DoubleMatrix2D surface;
        surface.GetZUnitManager().SetConverter(converter);
        element.ReadSurface(surface, nullptr);
        return surface;
    };
    EXPECT_TRUE(SameValues(readAs(new HeightConverter(Unit::Waves)), SampleSurface(1.0 / 4000, 0, grid), 1e-15));
    EXPECT_TRUE(SameValues(readAs(new NoUnitsConverter), SampleSurface(1.0, 0, grid)));

    // The filer was opened for writing as well, so comparing the bytes after the close shows that
    // reading and closing rewrote nothing.
    Close(*filer);
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(CodeVRead, AHeaderNeedsNeitherCommentNorScaleAndTakesAnyLineEnd) {
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        // The empty first line is the title. Keywords match in either case and a tab separates
        // them as a blank does. In "+3-4" the sign alone starts the second count. Without a scale
        // the divisor is 1, so with a wavelength of 0.5 micrometers 3 reads as 1.5e-6 and -4 as
        // -2e-6. Without a no-data count in the header, -32768 still marks a point without data.
        WriteBytes(Scratch(), end + "Fil\tWVL +5e-1 GRD 2 2" + end + "+3-4" + end + "\t-32768 0" + end + end);
        const auto expected = [](int row, int column) {
            return row == 0      ? std::optional(column == 0 ? 1.5e-6 : -2e-6)
                   : column == 0 ? std::nullopt
                                 : std::optional(0.0);
        };
        EXPECT_TRUE(SameValues(ReadSurface("CodeV", Scratch()), MakeSurface({0, 0, 2, 2}, expected), 1e-21));
        const auto filer = Open("CodeV", Scratch());
        // The default "none" would come back if the attribute were missing, so this tells an empty
        // title from an absent one.
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("title", "none"s), "");
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("type", 0), 2);
    }
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(CodeVRead, AFaultyParameterLineIsNamedAndLeavesTheElementUnreadable) {
    // Words are taken from left to right and the first fault is the one reported: "XSC ZRN" names
    // the unknown XSC, while "zrn XSC" stops at the zernike word. Checks on the line as a whole
    // come later, the wavelength before the scale, so "SSZ 0" without WVL complains about the
    // wavelength. The size 4294967297 is 2^32 + 1 and would pass as 1 if it were cut to 32 bits.
    const struct {
        std::string line;
        int code;
        const char* message;
    } cases[] = {
        {"grd 10 SUR", 23, "Invalid parameters for token 'grd' - extected two integers"},
        {"GRD 1 4294967297 SUR WVL 1", 23, "extected two integers"},
        {"GRD 1 1 SUR Wvl x", 23, "Invalid parameter for token 'Wvl' - extected floating point number"},
        {"GRD 1 1 SUR WVL nan", 23, "extected floating point number"},
        {"GRD 1 1 SUR WVL 1 SSZ inf", 23, "extected floating point number"},
        {"GRD 1 1 SUR WVL -Infinity", 23, "extected floating point number"},
        {"GRD 1 1 SUR WVL 1e999", 23, "extected floating point number"},
        // Too small for a double, it is 0.
        {"GRD 1 1 SUR WVL 1e-400", 23, "The wavelength (WVL) is less than or equal to zero"},
        {"GRD 1 1 SUR WVL 1 SSZ -0x1p-1075", 23, "The scale (SSZ) is less than or equal to zero"},
        // An argument is its whole word.
        {"GRD 1 1SUR WVL 1", 23, "extected two integers"},
        {"GRD 1 3e5 SUR WVL 1", 23, "extected two integers"},
        {"GRD 1 1 SUR WVL 0.6x", 23, "extected floating point number"},
        {"GRD 1 1 SUR WVL 1 NDA -7.5", 23, "extected integer"},
        {"GRD 1 1 SUR NDA", 23, "Invalid parameter for token 'NDA' - extected integer"},
        {"GRD 1 1 XSC ZRN", 23, "Unknown token: XSC"},
        {"GRD 1 1 zrn XSC", 23, "File contains zernike polynominals, not grid data"},
        {"ZFR GRD", 23, "zernike"},
        {"GRD 1 1 P_EOF", 33, ""},
        {"GRD 1 1 " + std::string(512, 'x'), 33, ""},
        {"GRD 1 0", 23, "X or Y size (GRD params) is less than or equal to zero"},
        {"GRD 1 1", 23, "The file data type was not specified: SUR, WFR or FIL"},
        {"GRD 1 1 SUR SUR", 23, "The file data type was specified multiple times: SUR, WFR or FIL"},
        {"GRD 1 1 SUR SSZ 0", 23, "The wavelength (WVL) is less than or equal to zero"},
        {"GRD 1 1 SUR WVL 1 SSZ -1", 23, "The scale (SSZ) is less than or equal to zero"},
        {"GRD 1 1 SUR WVL 1 SSZ 1e-310", 23, "The scale (SSZ) is 1e-310, too small to divide counts by"},
        {"GRD 2147483647 2147483647 SUR WVL 1", 23, "The header claims"},
    };
    for (const auto& [line, code, message] : cases) {
        SCOPED_TRACE(line);
        const std::string bytes = "title\n" + line + "\n1\n";
        WriteBytes(Scratch(), bytes);
        const auto filer = NewFiler("CodeV");
        // Open answers true even for a faulty parameter line. The fault is found in the filer's
        // status, and the element still exists but claims no surface data, so callers have to look
        // at both.
        EXPECT_TRUE(filer->Open(Scratch().wstring(), DataFiler::ReadWrite));
        EXPECT_TRUE(Failed(*filer, code, message));
        EXPECT_FALSE(MeasurementOf(*filer).HasSurfaceData());
        Close(*filer);
        // A file that could not be understood must keep its bytes, although it was opened for
        // writing.
        EXPECT_EQ(ReadBytes(Scratch()), bytes);
    }
}

TEST_F(CodeVRead, OtherFilesAreNotRecognised) {
    // In the first case the GRD line stands where the title belongs, so the "1" below it is taken
    // for the parameter line. The others end before a complete header, or pad the parameter line
    // with 3000 blanks.
    const std::pair<std::string, int> cases[] = {
        {"GRD 1 1 SUR WVL 1\n1\n", 35},
        {"!comment", 33},
        {"!comment\ntitle\n", 33},
        {"title\nGRD 1 1 SUR WVL 1", 33},
        {"title\nGRD 1 1 SUR WVL 1" + std::string(3000, ' ') + "\n1\n", 23},
    };
    for (const auto& [bytes, code] : cases) {
        WriteBytes(Scratch(), bytes);
        const auto filer = NewFiler("CodeV");
        filer->Open(Scratch().wstring(), DataFiler::ReadOnly);
        EXPECT_TRUE(Failed(*filer, code)) << bytes;
        // Here no element category is offered at all, unlike a file whose parameter line is merely
        // faulty, which still shows its measurement.
        EXPECT_EQ(filer->GetDataElementCategories(), 0U);
    }
}

TEST_F(CodeVRead, FaultyDataFailsTheReadAlsoOutsideTheWindow) {
    // Counts must be whole integers that fit 64 bits; 9223372036854775808 is 2^63, one too many.
    // In "       1       2    431" the columns are 8, 8 and 7 characters wide, so the last count
    // was cut short. With widths of 7, 7 and 7, or with a line end or blank after the last count,
    // the grid is whole. A single count has no other to be compared with.
    const struct {
        std::string size, data;
        int code;
        const char* message = "";
    } cases[] = {
        {"3 1", "1 2 3 4", 35, "There was more data than expected"},
        {"3 1", "1 2 3\nend\n", 35, "There was more data than expected"},
        {"3 1", "1 x 3", 35, "no valid number"},
        {"3 1", "1 2.5 3", 35, "no valid number"},
        {"3 1", "1 inf 3", 35, "no valid number"},
        {"3 1", "1 2e0 3", 35, "no valid number"},
        {"3 1", "1 2 9223372036854775808", 35, "no valid number"},
        {"3 1", "       1       2", 33},
        {"3 1", "", 33},
        {"1000000 1000000", "1 2 3", 33, "The header claims"},
        // Cut inside the last count, and whole grids that are as long as such a one.
        {"3 1", "       1       2    431", 33},
        {"3 1", "      1      2    431", 0},
        {"3 1", "       1       2   431\n", 0},
        {"3 1", "     1     2   3  \n", 0},
        {"1 1", "  12", 0},
    };
    for (const auto& [size, data, code, message] : cases) {
        WriteBytes(Scratch(), "title\nGRD " + size + " SUR WVL 1\n" + data);
        const auto filer = Open("CodeV", Scratch());
        MeasurementElement& element = MeasurementOf(*filer);
        // The window covers the first point only, and the faults lie behind it. The read must
        // still fail, since a caller would otherwise take a damaged file for a good one.
        const Window2D corner(0, 0, 1, 1);
        for (const Window2D* window : {&corner, static_cast<const Window2D*>(nullptr)}) {
            DoubleMatrix2D surface;
            element.ReadSurface(surface, window);
            EXPECT_TRUE(Failed(element, code, message)) << data;
        }
    }
}

TEST_F(CodeVRead, AWholeGridReadsInAnyLayoutAndACutOneFails) {
    // Counts 1, -2, 3 and so on, as printf writes them with `format`.
    const auto lines = [](int count, const char* format, const char* lineEnd, int perLine) {
        // A line end follows each count whose number is a multiple of perLine. 1499 counts at ten
        // to a line therefore leave the last line open with nine counts, and a case can append the
        // 1500th count to it.
        std::string text;
        for (int i = 1; i <= count; ++i) {
            char printed[32];
            std::snprintf(printed, sizeof printed, format, i % 2 == 0 ? -i : i);
            text.append(printed).append(i % perLine == 0 ? lineEnd : "");
        }
        return text;
    };
    // The last count is held against the others only if these are padded to one common width. In "
    // -18\r\n   8" the widths are 6 and 4, so the file is cut, but "123 5" has no padding and is
    // whole. The final case replaces the first padded count by a bare "1", which breaks the common
    // width, and so its narrow last count passes.
    const struct {
        std::string size, data;
        int code;
    } cases[] = {
        {"2 1", "   -18\r\n    85", 0},
        {"2 1", "   -18\r\n    85\r\n", 0},
        {"2 1", "    -18\n     85", 0},
        {"2 1", "    -18\n     85\n", 0},
        {"2 1", "-18 85", 0},
        {"2 1", "-18\t\t85", 0},
        {"2 1", "     -18      85", 0},
        {"3 500", lines(1500, "%6d", "\r\n", 1), 0},
        {"3 500", lines(1500, "%7d", "\n", 1), 0},
        {"3 500", lines(1500, "%8d", "\r\n", 10), 0},
        {"3 500", lines(1499, "%6d", "\r\n", 1) + "  -1500", 0},
        // Counts that are not padded into columns have no width to be held against the last one.
        {"2 2", "10\n20\n30\n5", 0},
        {"2 2", "1200\n3400\n-560\n78", 0},
        {"2 2", "1200\r\n3400\r\n-560\r\n78", 0},
        {"2 1", "123 5", 0},
        {"4 1", "12 34 56 7", 0},
        {"3 500", lines(1499, "%d", "\n", 1) + "1", 0},
        // One separator before each count, at the start of a line too, is no padding.
        {"2 2", " 10 20\n 30 5", 0},
        {"2 2", " 1200\n 3400\n -560\n 78", 0},
        {"2 2", " -10 -20 -30 -5", 0},
        {"2 2", "\t10\t20\n\t30\t5", 0},
        {"3 1", " 1234 5678 9", 0},
        // Cut: fewer counts than the header claims, or a last one narrower than all others.
        {"2 1", "   -18\r\n", 33},
        {"2 1", "     -18      8", 33},
        {"2 1", "   -18\r\n   8", 33},
        {"3 500", lines(1499, "%8d", "\r\n", 10) + "    150", 33},
        {"3 500", lines(1499, "%6d", "\r\n", 1) + "  150", 33},
        // Of counts in several widths, none is held against the others.
        {"3 500", "1" + lines(1499, "%8d", "\r\n", 10).substr(8) + "    150", 0},
    };
    for (const auto& [size, data, code] : cases) {
        // The trace shows the last 20 characters at most, since the end of the data is what the
        // cases differ in.
        SCOPED_TRACE(data.substr(data.size() - std::min<std::size_t>(data.size(), 20)));
        WriteBytes(Scratch(), "title\ngrd " + size + " nda -32768 wfr ssz 100 wvl 0.6328\n" + data);
        const auto filer = Open("CodeV", Scratch());
        MeasurementElement& element = MeasurementOf(*filer);
        const Window2D corner(0, 0, 1, 1);
        DoubleMatrix2D surface;
        // Without units the counts arrive undivided, so the scale of 100 and the wavelength in the
        // header do not enter the comparison below.
        surface.GetZUnitManager().SetConverter(new NoUnitsConverter);
        element.ReadSurface(surface, &corner);
        // A cut that the widths show says so; one that the count of values shows names the offset.
        const char* const message = code == 0 ? "" : "The file ends";
        EXPECT_TRUE(Failed(element, code, message));
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(Failed(element, code, message));
        if (code != 0) continue;
        std::vector<double> expected;
        // The expected values are parsed from the data itself. Separators behind each number are
        // skipped at once, because strtoll would otherwise find no digits after a trailing line
        // end and add a false 0.
        for (const char* text = data.c_str(); *text != '\0';) {
            char* end = nullptr;
            expected.push_back(static_cast<double>(std::strtoll(text, &end, 10)));
            text = end + std::strspn(end, " \t\r\n");
        }
        EXPECT_THAT(surface.Values(), testing::ElementsAreArray(expected));
    }
}

TEST_F(CodeVRead, AStoredHeaderCannotBeChanged) {
    ExpectStoredHeaderTakesNoChange({"CodeV", "codev.txt", "sizeX", "sizeY", "Title"});
}

TEST_F(CodeVRead, TheNoDataCountOfAStoredGridCannotChange) {
    const Path path = CopyOfSample("codev.txt");
    const auto filer = Open("CodeV", path, DataFiler::ReadWrite);
    MeasurementElement& element = MeasurementOf(*filer);
    // The values read before the attempts are the reference for the read after them.
    DoubleMatrix2D stored;
    element.ReadSurface(stored, nullptr);
    // The first count of the grid, which would then read as a point without data.
    element.GetAttributes()->SetAttribute("noData", -500);
    EXPECT_TRUE(Failed(*element.GetAttributes(), StatusCode::NotSupported, "Cannot modify an existsing file"));
    // A bag that would change it is refused whole; one that holds the stored value is taken.
    PropertyBag bag;
    // The bag starts with what the header holds. Only the comment and the no-data count are then
    // changed, and the comment serves as the witness: had the bag been applied in part, the new
    // comment could have slipped in.
    element.GetAttributes()->GetAttribute("", bag, false, true);
    const std::string comment = element.GetAttributes()->GetAttribute("comment", ""s);
    bag.SetValue("comment", "from a bag"s);
    bag.SetValue("noData", -500);
    element.GetAttributes()->SetAttribute("", bag);
    EXPECT_TRUE(Failed(*element.GetAttributes(), StatusCode::NotSupported, "Cannot modify an existsing file"));
    EXPECT_EQ(element.GetAttributes()->GetAttribute("comment", ""s), comment);
    // Filling the bag again puts the stored no-data count back, so the same call now succeeds.
    element.GetAttributes()->GetAttribute("", bag, false, true);
    element.GetAttributes()->SetAttribute("", bag);
    EXPECT_TRUE(Succeeded(*element.GetAttributes()));
    DoubleMatrix2D again;
    element.ReadSurface(again, nullptr);
    EXPECT_TRUE(SameValues(again, stored));
    // Closing comes before the comparison, so that anything written at the close would show up in
    // the bytes.
    Close(*filer);
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath("codev.txt")));

    // In a file that is being created no grid depends on the no-data count yet, so the same change
    // is taken.
    const auto other = Open("CodeV", Scratch(), DataFiler::Create);
    DataAttributes& header = *NewMeasurement(*other).GetAttributes();
    header.SetAttribute("noData", -500);
    EXPECT_EQ(header.GetAttribute("noData", 0), -500);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
