/*
 * Checks the SDF text that the filer writes, byte for byte where the format is fixed, and what
 * comes back when it is read. The tests go through the fixture: it opens a scratch file for
 * creation, hands over the attributes, writes a tiny surface, takes the status and closes, so a
 * test needs only the status and the bytes left. Tests that look at the status of the attributes
 * themselves take these steps by hand, in the same order. Each write goes to the same scratch
 * path, so a later one takes the place of an earlier one.
 */
#include <cmath>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

constexpr TimeStampRecord march15{1173967500};  // 2007, 14:05 UTC.

// Two heights in one row, whose window starts away from the origin. SDF has no line for that
// start, so a surface read back begins at 0, 0.
DoubleMatrix2D TwoPoints(double first = 1.2e-8, double second = -3.5e-9) {
    return MakeSurface({3, 5, 2, 1}, [=](int /*row*/, int column) { return column == 0 ? first : second; });
}

class SdfWrite : public StorageTest {
protected:
    /// Writes a file with these attributes, and answers the status of the write.
    Status Write(const DoubleMatrix2D& surface, const std::map<std::string, PropertyValue>& attributes = {}) {
        const auto filer = Open("SDF", Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        PropertyBag bag;
        for (const auto& [name, value] : attributes) bag.SetValue(name, value);
        // The attributes go in before the measurement, since the header is written from them.
        element.GetAttributes()->SetAttribute("", bag);
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        // Taken before the file is closed: a failure has to show by the end of `WriteMeasurement`,
        // and one that arises only in `Close` would not be answered here.
        const Status status = element.GetStatus();
        Close(*filer);
        return status;
    }

    TimeStampRecord StoredDate(const std::string& name) {
        // The temporary filer lives to the end of this statement, so the date is fetched while its
        // file is still open.
        return MeasurementOf(*Open("SDF", Scratch())).GetAttributes()->GetAttribute(name, TimeStampRecord());
    }
};

TEST_F(SdfWrite, AFileHasTheExpectedBytes) {
    const TimeZone zone("UTC0");
    DoubleMatrix2D surface = TwoPoints();
    surface.GetYUnitManager().SetConverter(new LateralConverter(1.23456789e-4));
    // Scales and type codes given by the caller must not reach the file, since they have to
    // describe the data really written: `zScale` 5 becomes 1 and `dataType` 5 becomes 7. "Time
    // Stamp" fills CreateDate. The date far in the past shows that a year is padded to four
    // digits, 0999.
    Write(surface, {{"Time Stamp", march15},
                    {"modDate", TimeStampRecord{-30641760000}},
                    {"zScale", 5.0},
                    {"compression", 1},
                    {"dataType", 5},
                    {"checkType", 1}});
    // Dates read month, day, year, hour, minute. Scales keep six significant digits, so
    // 1.23456789e-4 turns into 0.000123457, and heights have fifteen decimals.
    EXPECT_EQ(ReadBytes(Scratch()),
              "a\r\n"
              "ManufacId       = Vosk\r\n"
              "CreateDate      = 031520071405\r\n"
              "ModDate         = 010109990000\r\n"
              "NumPoints       = 2\r\n"
              "NumProfiles     = 1\r\n"
              "Xscale          = 1.5e-06\r\n"
              "Yscale          = 0.000123457\r\n"
              "Zscale          = 1\r\n"
              "Zresolution     = 0\r\n"
              "Compression     = 0\r\n"
              "DataType        = 7\r\n"
              "CheckType       = 0\r\n"
              "*\r\n"
              "0.000000012000000\r\n"
              "-0.000000003500000\r\n"
              "*\r\n");
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(SdfWrite, ValuesKeepTheirUnitAndMakeUpForARoundedZScale) {
    DoubleMatrix2D surface = TwoPoints(12.5, -1000);
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::NanoMeters));
    Write(surface, {{"version", "BCR-1.0"s}, {"manufacID", "TenLetters"s}});
    EXPECT_THAT(ReadBytes(Scratch()),
                testing::AllOf(testing::StartsWith("aBCR-1.0\r\nManufacId       = TenLetters\r\n"),
                               HasSubstr("Zscale          = 1e-09\r\n"),
                               HasSubstr("*\r\n12.500000000000000\r\n-1000.000000000000000\r\n*")));

    // The scale line keeps six digits and rounds this to 1e-06. Without a correction in the stored
    // heights, -1000 waves would read back as -0.001 m, which is 4.999e-9 m off and far outside
    // the tolerance below.
    constexpr double wavelength = 1.000004999e-6;
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Waves, wavelength));
    Write(surface);
    EXPECT_THAT(ReadBytes(Scratch()), HasSubstr("Zscale          = 1e-06\r\n"));
    const DoubleMatrix2D read = ReadSurface("SDF", Scratch());
    EXPECT_EQ(Window2D(read), Window2D(0, 0, 2, 1));
    EXPECT_NEAR(read[0][1], -1000 * wavelength, 1e-18);
}

TEST_F(SdfWrite, DatesAreWallClockTimesAndReadBackInEveryZone) {
    const struct {
        const char *zone, *text;
        std::int16_t minutesWest;
    } cases[] = {{"UTC0", "031520071405", 0},
                 {"CET-1CEST,M3.5.0,M10.5.0/3", "031520071505", -60},
                 {"JST-9", "031520072305", -540},
                 {"EST5EDT,M3.2.0,M11.1.0", "031520071005", 300}};
    for (const auto& [name, text, minutesWest] : cases) {
        const TimeZone zone(name);
        // Five days earlier lies on the other side of March 11, 2007, when daylight time began
        // under the EST5EDT rule.
        const TimeStampRecord march10{march15.time - 5 * 86400};
        Write(TwoPoints(), {{"createDate", march15}, {"modDate", march10}});
        EXPECT_THAT(ReadBytes(Scratch()), HasSubstr("CreateDate      = "s + text));
        // The minutes west are those of standard time, even while daylight time holds: for EST5EDT
        // the text says 10:05, four hours behind UTC, yet 300 is expected and not 240. The instant
        // must still come back exactly.
        EXPECT_EQ(StoredDate("createDate"), (TimeStampRecord{march15.time, 0, minutesWest, 1})) << name;
        EXPECT_EQ(StoredDate("modDate"), (TimeStampRecord{march10.time, 0, minutesWest, 0})) << name;
    }

    const TimeZone zone("UTC0");
    const std::int64_t before = std::time(nullptr);
    Write(TwoPoints());
    // The text has no seconds, so a stored date may lie up to 59 seconds before the write.
    EXPECT_GT(StoredDate("createDate").time, before - 60);
    EXPECT_EQ(StoredDate("modDate"), StoredDate("createDate"));
}

TEST_F(SdfWrite, ADateTakesANumberAsSecondsOnlyWhenItHasAnIntegerValue) {
    const TimeZone zone("UTC0");
    const auto filer = Open("SDF", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    DataAttributes& header = *element.GetAttributes();
    header.SetAttribute("createDate", march15);
    for (const double value : {double{NAN}, double{INFINITY}, double{-INFINITY}, 1e300}) {
        header.SetAttribute("createDate", value);
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field createDate")) << value;
        // The second name leads to the same header field, so the message speaks of createDate here
        // too.
        header.SetAttribute("Time Stamp", static_cast<float>(value));
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field createDate")) << value;
    }
    // A refused value leaves the date that was set before.
    EXPECT_EQ(header.GetAttribute("createDate", TimeStampRecord()).time, march15.time);
    header.SetAttribute("modDate", march15.time + 0.9);
    EXPECT_TRUE(Succeeded(header));
    const DoubleMatrix2D surface = TwoPoints();
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    Close(*filer);
    EXPECT_THAT(ReadBytes(Scratch()),
                HasSubstr("CreateDate      = 031520071405\r\nModDate         = 031520071405\r\n"));
}

TEST_F(SdfWrite, AFullDiskNamesTheHeaderLineWhereTheWriteStopped) {
    const char* const lines[] = {"Version",     "ManufacId", "CreateDate", "ModDate", "NumPoints",
                                 "NumProfiles", "Xscale",    "Yscale",     "Zscale",  "Zresolution",
                                 "Compression", "DataType",  "CheckType"};
    Write(TwoPoints());
    const std::string file = ReadBytes(Scratch());
    // The five characters are the end of the last header line and the separator line, so the size
    // covers both.
    const std::size_t headerSize = file.find("\r\n*\r\n") + 5;
    ASSERT_EQ(std::ranges::count(file.substr(0, headerSize), '\n'), std::size(lines) + 1);

    std::size_t line = 0;
    // `line` counts the lines that fit whole into `room` bytes. With "a\r\n" in front, room for 0,
    // 1 or 2 bytes fails at Version, and room for 3 at ManufacId. Later writes may carry another
    // minute in their dates, but the text keeps its length, so the positions in `file` still hold.
    for (std::size_t room = 0; room < file.size(); ++room) {
        SCOPED_TRACE(room);
        const Status status = [&] {
            // The limit ends with the lambda, after the file is closed and before its bytes are
            // read.
            const DiskLimit limit(room);
            return Write(TwoPoints());
        }();
        EXPECT_EQ(status.GetCode(), StatusCode::WriteFailed);
        if (room < headerSize) {
            EXPECT_EQ(status.GetMessage(), line < std::size(lines) ? "Failed to write "s + lines[line] + " header entry"
                                                                   : "Failed to write header/data seperator");
        } else {
            EXPECT_THAT(status.GetMessage(), testing::Not(HasSubstr("Failed to write")));
        }
        // Not even the complete file from before the loop survives a failed write.
        EXPECT_EQ(ReadBytes(Scratch()), "");
        if (file[room] == '\n') ++line;
    }
}

TEST_F(SdfWrite, WhatCouldNotBeReadBackIsRefusedAndLeavesNothing) {
    const auto expectRefusal = [&](const Status& status, int code, const char* message) {
        EXPECT_EQ(status.GetCode(), code) << message;
        EXPECT_THAT(status.GetMessage(), HasSubstr(message));
        EXPECT_EQ(ReadBytes(Scratch()), "") << message;
    };
    for (const std::string name : {"", "Two words"})
        expectRefusal(Write(TwoPoints(), {{"manufacID", name}}), 39, "Failed to write ManufacId header entry");
    // A line break within the value would end its header line early and shift what follows.
    for (const std::string version : {"1\n2", "1\r"})
        expectRefusal(Write(TwoPoints(), {{"version", version}}), 39, "Failed to write Version header entry");
    // A date beyond the years of its text is refused by the setter already, and the write goes on without it.
    for (const std::int64_t time : {std::int64_t{300000000000}, std::int64_t{-70000000000}, INT64_MAX}) {
        // The text has four digits for the year: 300000000000 seconds lead to about the year
        // 11476, and -70000000000 to before the year 1.
        const auto filer = Open("SDF", Scratch(), DataFiler::Create);
        DataAttributes& header = *NewMeasurement(*filer).GetAttributes();
        PropertyBag bag;
        bag.SetValue("modDate", TimeStampRecord{time});
        header.SetAttribute("", bag);
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field modDate")) << time;
    }
    // So is a resolution that no text gives.
    for (const double resolution : {INFINITY, NAN}) {
        const auto filer = Open("SDF", Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        element.GetAttributes()->SetAttribute("zResolution", resolution);
        EXPECT_TRUE(
            Failed(*element.GetAttributes(), StatusCode::WriteFailed, "does not fit the header field zResolution"));
        const DoubleMatrix2D surface = TwoPoints();
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        // The refusal stays with the attributes' own status and does not spoil the measurement.
        EXPECT_TRUE(Succeeded(element));
        Close(*filer);
    }

    expectRefusal(Write(SampleSurface()), 39, "SDF data files do not support No Data values");
    // NaN counts as No Data, while an infinite height gets a message of its own.
    expectRefusal(Write(TwoPoints(0, NAN)), 39, "SDF data files do not support No Data values");
    expectRefusal(Write(TwoPoints(0, -INFINITY)), 39, "infinity");
    expectRefusal(Write(DoubleMatrix2D()), 39, "empty surface");

    const auto writeWith = [&](bool height, UnitConverter* converter) {
        DoubleMatrix2D surface = TwoPoints();
        (height ? surface.GetZUnitManager() : surface.GetXUnitManager()).SetConverter(converter);
        return Write(surface);
    };
    expectRefusal(writeWith(true, nullptr), 20, "Meters unit is not supported on source data");
    // Waves without a wavelength cannot be turned into meters; with one, as in the test of the
    // rounded scale, they are written.
    expectRefusal(writeWith(true, new HeightConverter(Unit::Waves)), 20, "Meters unit is not supported on source data");
    expectRefusal(writeWith(false, new LinearConverter), 20, "");
    // The unit is fine here and only the value is not, hence the other code.
    expectRefusal(writeWith(false, new LateralConverter(NAN)), 39, "lateral resolution");

    // A header alone could not be read back.
    const auto filer = Open("SDF", Scratch(), DataFiler::Create);
    NewMeasurement(*filer).GetAttributes()->SetAttribute("manufacID", "Alone"s);
    // The attribute is valid, but no measurement was written before the close.
    Close(*filer);
    EXPECT_EQ(ReadBytes(Scratch()), "");
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
