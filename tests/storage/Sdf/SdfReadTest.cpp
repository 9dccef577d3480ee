/*
 * Checks the reading of SDF text files, from the header lines through the values to the closing
 * asterisk. Most tests replace a few texts of one sample, open the result and look at the status,
 * the attributes or the surface. Header faults are reported on the filer when it opens, while
 * faults among the values appear on the measurement element only when the surface is read. Some
 * tests also set unit converters or attributes first, since these decide how stored heights are
 * converted.
 */
#include <cmath>
#include <ctime>
#include <tuple>

#include "tests/support/GridTextTest.h"
#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

constexpr Window2D grid(0, 0, 7, 6);

class SdfRead : public GridTextTest {
protected:
    /// The sample with some texts replaced.
    Path Edited(const std::vector<std::pair<std::string, std::string>>& edits) const {
        // Starts from the untouched sample at each call, so edits do not pile up. They are applied
        // in order, and a later edit sees the result of an earlier one.
        WriteBytes(Scratch(), ReadBytes(SamplePath("sdf.txt")));
        for (const auto& [from, to] : edits) ReplaceText(Scratch(), from, to);
        return Scratch();
    }
};

TEST_F(SdfRead, TheSampleReadsWithEveryFieldAndValue) {
    // The dates in the file name no time zone. With UTC fixed, 071420091405 is 14 July 2009,
    // 14:05, or 1247580300 seconds, on any machine.
    const TimeZone zone("UTC0");
    const auto filer = Open("SDF", Edited({}), DataFiler::ReadWrite);
    MeasurementElement& element = MeasurementOf(*filer);
    DataAttributes& attributes = *element.GetAttributes();
    ExpectSampleFields(attributes, "sdf.fields");
    EXPECT_EQ(attributes.GetAttribute("Time Stamp", TimeStampRecord()), (TimeStampRecord{1247580300, 0, 0, 1}));
    EXPECT_EQ(attributes.GetAttribute("modDate", TimeStampRecord()), (TimeStampRecord{1291195800, 0, 0, 0}));
    const std::unique_ptr<UnitNumber> width(attributes.GetUnitNumber("Camera Width"));
    const std::unique_ptr<UnitNumber> height(attributes.GetUnitNumber("Camera Height"));
    EXPECT_DOUBLE_EQ(width->GetValue(Unit::MicroMeters), 7 * 1.5);
    EXPECT_DOUBLE_EQ(height->GetValue(Unit::MicroMeters), 6 * 2.5);
    // The size is a number with a unit, so asking for it as an integer gives the default passed
    // in.
    EXPECT_EQ(attributes.GetAttribute("Camera Height", -1), -1);

    DoubleMatrix2D surface;
    // The last window starts in the last column and reaches beyond the grid, so only two points of
    // it have data.
    for (const Window2D window : {grid, Window2D(1, 1, 3, 2), Window2D(4, 6, 9, 9)}) {
        element.ReadSurface(surface, &window);
        EXPECT_TRUE(SameValues(surface, SampleSurface(1e-9 / 8, 0, grid, false), 1e-21, &window));
    }
    EXPECT_EQ(surface.GetXUnitManager().GetConverter()->GetParameter(0), 1.5e-6);
    EXPECT_EQ(surface.GetYUnitManager().GetConverter()->GetParameter(0), 2.5e-6);
    // Without units the stored numbers come back without the Z scale of 1e-9, hence the factor 1/8
    // where the checks above use 1e-9 / 8.
    surface.GetZUnitManager().SetConverter(new NoUnitsConverter);
    element.ReadSurface(surface, nullptr);
    EXPECT_TRUE(SameValues(surface, SampleSurface(1.0 / 8, 0, grid, false)));

    Close(*filer);
    EXPECT_EQ(ReadBytes(Scratch()), ReadBytes(SamplePath("sdf.txt")));
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(SdfRead, TheHeaderMayVaryInCaseSpacingAndLineEnds) {
    // The first letter is not part of the version, so "AISO-1.0" gives "ISO-1.0". Names ignore
    // case, a lone carriage return ends a line, and text after the first word of a value is
    // skipped, as in "+7 columns".
    const auto filer = Open("SDF", Edited({{"aBCR-1.0\n", "AISO-1.0 and more\r"},
                                           {"NumPoints = 7\n", " numpoints\t=+7 columns\r\n"},
                                           {"DataType = 7", "DataType = 5"},
                                           {"*\n", "  * values\n"}}));
    DataAttributes& attributes = *MeasurementOf(*filer).GetAttributes();
    EXPECT_EQ(attributes.GetAttribute("version", ""s), "ISO-1.0");
    EXPECT_EQ(attributes.GetAttribute("dataType", 0), 5);
    EXPECT_TRUE(SameValues(ReadSurface("SDF", Scratch()), SampleSurface(1e-9 / 8, 0, grid, false), 1e-21));
}

TEST_F(SdfRead, AFaultyHeaderLineIsNamedAndLeavesTheElementUnreadable) {
    // Several values sit one step past a limit: ElevenChars has 11 characters and the long date 13
    // digits. 4294967302 is 2^32 + 6, which would pass as the correct 6 if cut to 32 bits, and 256
    // would pass as compression 0 if cut to 8 bits.
    const struct {
        std::string from, to;
        const char* message;
    } cases[] = {
        {"Bench", "ElevenChars", "Failed to read ManufacID header entry"},
        {"Bench", "", "Failed to read ManufacID header entry"},
        {"071420091405", "0714200914050", "Failed to read CreateDate header entry"},
        {"ModDate = 120120100930", "ModDate =", "Failed to read ModDate header entry"},
        {"NumPoints = 7", "NumPoints=7", "Failed to read NumPoints header entry"},
        {"NumProfiles = 6", "NumProfiles = 4294967302", "Failed to read NumProfiles header entry"},
        {"Xscale", "Yscale", "Failed to read Xscale header entry"},
        {"1e-09", "x", "Failed to read Zscale header entry"},
        // A number is its whole word, and finite.
        {"1e-09", "1e-09m", "Failed to read Zscale header entry"},
        {"1e-09", "nan", "Failed to read Zscale header entry"},
        {"1e-09", "inf", "Failed to read Zscale header entry"},
        {"1.5e-06", "-Infinity", "Failed to read Xscale header entry"},
        {"2.5e-06", "1e999", "Failed to read Yscale header entry"},
        {"Zresolution = -1", "Zresolution = NAN", "Failed to read Zresolution header entry"},
        {"NumPoints = 7", "NumPoints = 7.", "Failed to read NumPoints header entry"},
        {"NumProfiles = 6", "NumProfiles = 6e0", "Failed to read NumProfiles header entry"},
        {"DataType = 7", "DataType = 7x", "Failed to read DataType header entry"},
        {"Compression = 0", "Compression = 0.5", "Failed to read Compression header entry"},
        {"CheckType = 0", "CheckType = no", "Failed to read CheckType header entry"},
        {"*", "**", "Failed to read header/data delimiter"},
        {"NumPoints = 7", "NumPoints = 0", "NumPoints or NumProfiles size is less than or equal to zero"},
        {"Compression = 0", "Compression = 256", "Compression not supported"},
        {"CheckType = 0", "CheckType = 1", "Check Sum not supported"},
        {"Bench", "Bench" + std::string(300, ' '), "longer than"},
        {"BCR-1.0", std::string(300, 'v'), "longer than"},
    };
    for (const auto& [from, to, message] : cases) {
        const auto filer = NewFiler("SDF");
        // Open returns true in spite of the fault, so only the status tells of it.
        EXPECT_TRUE(filer->Open(Edited({{from, to}}).wstring(), DataFiler::ReadOnly));
        EXPECT_TRUE(Failed(*filer, StatusCode::InvalidContent, message)) << to;
        EXPECT_FALSE(MeasurementOf(*filer).HasSurfaceData());
    }
}

TEST_F(SdfRead, ADateIsWhatItsDigitsGiveAndWritesBack) {
    const TimeZone zone("UTC0");
    constexpr std::tuple<int, int, int, int, int> none{};
    // The digits are read as month, day, year, hour and minute. An unreadable hour or minute
    // counts as 0: "07142009x4y5" splits into 07, 14, 2009, x4 and y5 and gives midnight. A
    // missing or impossible month, day or year leaves no date at all, as with 29 February 2009.
    const struct {
        const char* text;
        std::tuple<int, int, int, int, int> date;  // Year, month, day, hour, minute; zeros for none.
    } dates[] = {
        {"0714200914", {2009, 7, 14, 14, 0}},
        {"07142009x4y5", {2009, 7, 14, 0, 0}},
        {"0714200914x5", {2009, 7, 14, 14, 0}},
        {"07142009", {2009, 7, 14, 0, 0}},
        {"071420", {20, 7, 14, 0, 0}},
        {"022800001200", {0, 2, 28, 12, 0}},
        {"123199992359", {9999, 12, 31, 23, 59}},
        // No month, day or year, or none that the calendar has.
        {"0", none},
        {"x", none},
        {"ABCDEFGHIJKL", none},
        {"1229", none},
        {"12AB20261354", none},
        {"07/14/2009", none},
        {"7/14/2009", none},
        {"0714-2009", none},
        {"07142O09", none},
        {"000000000000", none},
        {"133120091405", none},
        {"043120091405", none},
        {"022920091405", none},
        {"071420092400", none},
        {"071420091460", none},
    };
    const DoubleMatrix2D surface = MakeSurface({0, 0, 2, 1}, [](int /*row*/, int column) { return column * 1e-9; });
    for (const auto& [text, date] : dates) {
        SCOPED_TRACE(text);
        const auto filer = Open("SDF", Edited({{"071420091405", text}}));
        DataAttributes& attributes = *MeasurementOf(*filer).GetAttributes();
        // Serves as the default, so getting it back means that the attribute has no value.
        const TimeStampRecord unset{-1};
        const TimeStampRecord stamp = attributes.GetAttribute("createDate", unset);
        EXPECT_TRUE(Succeeded(attributes));
        EXPECT_EQ(attributes.GetAttribute("Time Stamp", unset), stamp);
        EXPECT_EQ(attributes.GetAttribute("modDate", unset), (TimeStampRecord{1291195800, 0, 0, 0}));
        if (date == none) {
            EXPECT_EQ(stamp, unset);
        } else {
            // Turns the seconds back into calendar parts to compare them with the table; tm counts
            // years from 1900 and months from 0.
            const auto seconds = static_cast<std::time_t>(stamp.time);
            std::tm parts{};
            ASSERT_NE(gmtime_r(&seconds, &parts), nullptr);
            EXPECT_EQ(std::tuple(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min),
                      date);
        }

        // The measurement with its own attributes, in a new file.
        PropertyBag bag;
        attributes.GetAttribute("", bag, false, false);
        EXPECT_EQ(bag.HasProperty("createDate"), date != none);
        // Needs a second scratch file, because the first one is still open as the source of the
        // attributes.
        const auto copy = Open("SDF", Scratch("copy"), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*copy);
        element.GetAttributes()->SetAttribute("", bag);
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Succeeded(element));
        Close(*copy);
        // The filer is a temporary that lasts until the end of this statement, so the stamp must
        // be fetched within it.
        const TimeStampRecord written =
            MeasurementOf(*Open("SDF", Scratch("copy"))).GetAttributes()->GetAttribute("createDate", unset);
        // A valid date is carried over unchanged. Without one the new file still gets a date,
        // which differs from the default.
        EXPECT_EQ(written == stamp, date != none);
        EXPECT_NE(written, unset);
    }
}

TEST_F(SdfRead, NumbersTooSmallForADoubleAreZero) {
    // These texts are valid numbers that underflow, and they must not be refused as 1e999 is.
    // 0x1p-1075 is half the smallest double and rounds to 0.
    const auto filer = Open("SDF", Edited({{"Zresolution = -1", "Zresolution = -1e-400"},
                                           {"-62.5 ", "-2.5e-330 "},
                                           {"57.875", "1e-400"},
                                           {"534.75", "0x1p-1075"}}));
    MeasurementElement& element = MeasurementOf(*filer);
    EXPECT_EQ(element.GetAttributes()->GetAttribute("zResolution", 1.0), 0.0);
    DoubleMatrix2D surface;
    element.ReadSurface(surface, nullptr);
    ASSERT_TRUE(Succeeded(element));
    DoubleMatrix2D expected = SampleSurface(1e-9 / 8, 0, grid, false);
    expected[0][0] = expected[1][1] = expected[5][6] = 0.0;
    EXPECT_TRUE(SameValues(surface, expected, 1e-21));
    // Negative zero compares equal to zero, so the sign has to be checked by itself.
    EXPECT_TRUE(std::signbit(surface[0][0]));
}

TEST_F(SdfRead, BinaryAndShortFilesAreRefused) {
    const std::string sample = ReadBytes(SamplePath("sdf.txt"));
    // The last two files end just before the Zscale line and just before the asterisk, so each
    // message names the first entry that is missing.
    const struct {
        std::string bytes;
        int code;
        const char* message;
    } cases[] = {{"b" + sample.substr(1), 35, "Unknown data element type"},
                 {"aBCR", 33, ""},
                 {sample.substr(0, sample.find("Zscale")), 23, "Failed to read Zscale header entry"},
                 {sample.substr(0, sample.find('*')), 35, "Failed to read header/data delimiter"}};
    for (const auto& [bytes, code, message] : cases) {
        WriteBytes(Scratch(), bytes);
        const auto filer = NewFiler("SDF");
        filer->Open(Scratch().wstring(), DataFiler::ReadOnly);
        EXPECT_TRUE(Failed(*filer, code, message));
    }
}

TEST_F(SdfRead, TheValuesMustBeNumbersAndEndAtTheDelimiter) {
    // Code 0 means that the read succeeds. One surplus finite number before the asterisk is
    // tolerated, and so is text after it, but two surplus numbers or an infinity are not.
    // -0x1p1024 lies just outside the range of a double.
    const struct {
        std::string from, to;
        int code;
        const char* message = "";
    } cases[] = {
        {"534.75\n*\n", "534.75 1\n*\nA trailer\n", 0},
        {"534.75\n*\n", "534.75 1 2\n*\n", 35, "There was more data than expected"},
        {"534.75\n*\n", "534.7", 35, "Failed to read the end data seperator"},
        {"534.75\n*\n", "\n*\n", 35, "no valid number"},
        {"534.75\n*\n", "", 33},
        {"57.875", "57,875", 35, "no valid number"},
        {"57.875", "1e999", 35, "no valid number"},
        {"57.875", "-inf", 35, "no valid number"},
        {"57.875", "INF", 35, "no valid number"},
        {"57.875", "nan", 35, "no valid number"},
        {"-62.5", "-0x1p1024", 35, "no valid number"},
        {"534.75\n*\n", "534.75 inf\n*\n", 35, "There was more data than expected"},
        {"NumPoints = 7", "NumPoints = 2000000000", 33, "The header claims"},
        {"1e-09", "0", 20, "The Z scale is 0"},
    };
    for (const auto& [from, to, code, message] : cases) {
        // The header can be read in these cases, even with a Z scale of 0, so the file opens
        // normally and the fault shows up at ReadSurface.
        const auto filer = Open("SDF", Edited({{from, to}}));
        MeasurementElement& element = MeasurementOf(*filer);
        DoubleMatrix2D surface;
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(Failed(element, code, message)) << to;
    }
}

TEST_F(SdfRead, AnInfiniteHeightFailsTheReadmesExample) {
    // As the README's example reads it: in nanometres, for the peak to valley.
    const auto filer = Open("SDF", Edited({{"57.875", "-inf"}}));
    MeasurementElement& element = MeasurementOf(*filer);
    DoubleMatrix2D surface;
    surface.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(Unit::NanoMeters));
    // A single infinite value must fail the whole read instead of reaching the caller's peak to
    // valley.
    element.ReadSurface(surface, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::ReadFailed, "no valid number"));
}

TEST_F(SdfRead, OnlyAnAxisOfOnePointNeedsNoSpacing) {
    const auto readInMicrometers = [&](const std::string& size, const char* spacing) {
        // Both sizes used below keep 42 points, so the values still match the header and only the
        // zero spacing can cause a failure. An axis with one point has no distance to convert.
        const auto filer = Open("SDF", Edited({{"7\nNumProfiles = 6", size}, {spacing, "0"}}));
        DoubleMatrix2D surface;
        surface.GetXUnitManager().SetConverter(new LateralConverter(1.0, Unit::MicroMeters));
        surface.GetYUnitManager().SetConverter(new LateralConverter(1.0, Unit::MicroMeters));
        MeasurementElement& element = MeasurementOf(*filer);
        element.ReadSurface(surface, nullptr);
        return element.GetStatus().GetMessage();
    };
    EXPECT_EQ(readInMicrometers("42\nNumProfiles = 1", "2.5e-06"), "");
    EXPECT_EQ(readInMicrometers("1\nNumProfiles = 42", "1.5e-06"), "");
    EXPECT_EQ(readInMicrometers("42\nNumProfiles = 1", "1.5e-06"), "X unit converter");
    EXPECT_EQ(readInMicrometers("1\nNumProfiles = 42", "2.5e-06"), "Y unit converter");
}

TEST_F(SdfRead, TheHostChoosesTheWavelengthWithoutChangingTheFile) {
    for (const auto access : {DataFiler::ReadOnly, DataFiler::ReadWrite}) {
        const auto filer = Open("SDF", Edited({}), access);
        MeasurementElement& element = MeasurementOf(*filer);
        // The reference is kept across the change of settings, so the new wavelength must appear
        // in the same unit manager.
        const UnitManager& heights = *element.GetSurfaceZConverter();
        EXPECT_DOUBLE_EQ(heights.GetSlopeToBaseUnit(Unit::Waves), DataFilerFactory::defaultWavelength);

        PropertyBag settings;
        settings.SetValue("inputWavelength", 5e-7);
        element.GetAttributes()->SetAttributes(&settings);
        EXPECT_DOUBLE_EQ(heights.GetSlopeToBaseUnit(Unit::Waves), 5e-7);
        DoubleMatrix2D surface;
        surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Waves));
        element.ReadSurface(surface, nullptr);
        // The stored -62.5 is in nanometres, and one wave is now 500 nm, which makes -0.125 waves.
        EXPECT_DOUBLE_EQ(surface[0][0], -62.5 / 500);
        Close(*filer);
    }
}

TEST_F(SdfRead, AStoredHeaderTakesNoChange) {
    ExpectStoredHeaderTakesNoChange({"SDF", "sdf.txt", "width", "height", "manufacID"});
}

TEST_F(SdfRead, TheCameraSizeIsNotCutToSixteenBits) {
    // 70000 does not fit in 16 bits and would become 4464. The file has too few values for this
    // width, which does not matter because the surface is not read.
    const auto filer = Open("SDF", Edited({{"NumPoints = 7", "NumPoints = 70000"}}));
    const std::unique_ptr<UnitNumber> width(MeasurementOf(*filer).GetAttributes()->GetUnitNumber("Camera Width"));
    EXPECT_DOUBLE_EQ(width->GetValue(Unit::MicroMeters), 70000 * 1.5);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
