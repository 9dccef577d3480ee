/*
 * Checks how the header of a "Legacy" file behaves as a set of named attributes: which values it
 * takes, how they are converted and which bytes reach the disk. A test sets attributes by field
 * name, by display name or through a property bag, then reads them back under the other kind of
 * name, or closes the filer and compares the file byte for byte. The fixture supplies a new file
 * with one measurement, while tests about stored headers open a copy of a sample. Closing comes
 * before a comparison of bytes, because an edited header is written then. A refused value shows in
 * the status, which later calls replace, so it is checked straight after the call.
 */
#include <chrono>
#include <cmath>
#include <optional>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// With a new measurement in a new file.
class ClassicHeader : public StorageTest {
protected:
    // The default doubles as a marker: "(none)" in an expectation means that the attribute had no
    // text to give, not that the header holds those words.
    std::string Text(const std::string& name) { return attributes.GetAttribute(name, "(none)"s); }
    // No case here expects -999, so an attribute that gives no number cannot pass for a stored
    // value.
    int Number(const std::string& name) { return attributes.GetAttribute(name, -999); }

    // These members are initialized in the order of their declaration, and each is reached through
    // the one before it. Moving the element above the filer would use a filer that does not exist
    // yet.
    std::unique_ptr<DataFiler> filer = Open("Legacy", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    DataAttributes& attributes = *element.GetAttributes();
};

// The format is settled when the file is closed, from what the header went through until then. A
// step of 2 that is set back to 1 returns to the lowest format, whereas a films mode of 1 that is
// set back to 0 still leaves the format ending in 0x71 with its 4096 bytes.
TEST_F(ClassicHeader, TakesTheLowestFormatThatHoldsItsValues) {
    const struct {
        // A list of pairs and not a map, because the order counts and a name may occur twice: the
        // later value replaces the earlier one.
        std::vector<std::pair<const char*, int>> settings;
        char lastMagicByte;
        std::size_t size;
    } cases[] = {
        {{{"attr.films_mode", 0}}, '\x6F', 834},
        {{{"attr.phase_res", 2}}, '\x70', 834},
        {{{"attr.phase_res", 2}, {"attr.phase_res", 1}}, '\x6F', 834},
        {{{"magic_number", 0}}, '\x6F', 834},
        {{{"attr.films_mode", 1}, {"attr.films_mode", 0}}, '\x71', 4096},
    };
    for (const auto& [settings, lastMagicByte, size] : cases) {
        const auto other = Open("Legacy", Scratch("other"), DataFiler::Create);
        DataAttributes& header = *NewMeasurement(*other).GetAttributes();
        for (const auto& [name, value] : settings) header.SetAttribute(name, value);
        Close(*other);
        // The magic number is stored with its highest byte first, so its last byte, the one in
        // which the formats differ, is at offset 3.
        EXPECT_EQ(ReadBytes(Scratch("other")).at(3), lastMagicByte);
        // No surface was written, so the file consists of the header alone and its size is the
        // size of the format.
        EXPECT_EQ(file_size(Scratch("other")), size);
    }
}

TEST_F(ClassicHeader, IsRewrittenInPlaceAndKeepsItsFormat) {
    const Path path = CopyOfSample("classic-1.bin");
    Corrupt(path, 304, "reserved");
    // Read after the corruption on purpose: the word put at 304 belongs to the expected bytes, so
    // a rewrite that built the header anew and blanked those bytes would fail.
    std::string expected = ReadBytes(path);

    const auto existing = Open("Legacy", path, DataFiler::ReadWrite);
    DataAttributes& header = *MeasurementOf(*existing).GetAttributes();
    // A films mode of 1 needs the larger format, as the test above shows, and a header already in
    // a file cannot grow into it.
    header.SetAttribute("attr.films_mode", 1);
    EXPECT_TRUE(Failed(header, StatusCode::HeaderFormatFrozen));
    // The two bytes of the last character do not both fit.
    header.SetAttribute("Zoom", L"123456\u00B5"s);
    // Cut to 258, which is 0x0102 and is stored in four bytes, highest first: 00 00 01 02 at
    // offset 220.
    header.SetAttribute("attr.min_area", 258.9);
    Close(*existing);
    // Two ranges differ from the file as it was opened. The field at 562 has eight bytes: six
    // digits take six of them, and the two-byte character is dropped whole, so the rest is zero.
    EXPECT_EQ(ReadBytes(path), expected.replace(562, 8, "123456\0\0"s).replace(220, 4, "\0\0\1\2"s));
}

TEST_F(ClassicHeader, AnIntegerFieldTakesNoNumberWithoutAnIntegerValue) {
    const Path path = CopyOfSample("classic-1.bin");
    const auto existing = Open("Legacy", path, DataFiler::ReadWrite);
    MeasurementElement& stored = MeasurementOf(*existing);
    DataAttributes& header = *stored.GetAttributes();
    // Gives a bag with a single number in it, so that a failure can come from no other property.
    const auto bagOf = [](const std::string& name, double value) {
        PropertyBag bag;
        bag.SetValue(name, value);
        return bag;
    };
    // Plain fields, a display name over a field, a number in pixels, and property bags. The message names the field
    // and the value as given, in place of a number made up for it.
    const struct {
        const char* route;
        const char* field;
        // Each route ends in a different overload or lookup of the attributes, but the same checks
        // apply to all five of them.
        std::function<void(double)> set;
    } routes[] = {
        {"double", "attr.min_area", [&](double value) { header.SetAttribute("attr.min_area", value); }},
        {"float", "attr.sw_llc", [&](double value) { header.SetAttribute("attr.sw_llc", static_cast<float>(value)); }},
        {"display name", "attr.phase_avg_cnt", [&](double value) { header.SetAttribute("Phase Averages", value); }},
        {"pixels", "attr.camera_width",
         [&](double value) { header.SetAttribute("Camera Width", UnitNumber(value, new LateralConverter)); }},
        {"bag", "attr.min_area", [&](double value) { header.SetAttribute("", bagOf("attr.min_area", value)); }},
    };
    const struct {
        double value;
        // The float route needs texts of its own, since 1e300 exceeds the range of a float and has
        // become infinity before the header sees it.
        const char *shown, *asFloat;
    } values[] = {{NAN, "nan", "nan"}, {INFINITY, "inf", "inf"}, {-INFINITY, "-inf", "-inf"}, {1e300, "1e+300", "inf"}};
    for (const auto& [value, shown, asFloat] : values) {
        for (const auto& [route, field, set] : routes) {
            set(value);
            // The suffix makes this a comparison of characters; two plain literals would be
            // compared by address.
            const std::string given = route == "float"s ? asFloat : shown;
            EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, given + " does not fit the header field " + field))
                << route;
        }
        // The same kind of bag also arrives through the measurement's data context. There the
        // failure is reported by the element and not by its attributes, which is why the status of
        // `stored` is checked.
        const PropertyBag bag = bagOf("attr.phase_avg_cnt", value);
        stored.SetDataContext(nullptr, nullptr, &bag);
        EXPECT_TRUE(Failed(stored, StatusCode::WriteFailed, "attr.phase_avg_cnt")) << shown;
    }
    Close(*existing);
    // After all those refused writes, closing must leave the file exactly like the sample, so none
    // of them touched a field in part.
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath("classic-1.bin")));
}

TEST_F(ClassicHeader, AFiniteNumberIsStillCutAndKeepsItsLowBits) {
    const Path path = CopyOfSample("classic-1.bin");
    std::string expected = ReadBytes(path);
    const auto existing = Open("Legacy", path, DataFiler::ReadWrite);
    DataAttributes& header = *MeasurementOf(*existing).GetAttributes();
    // Cut to 70000, which is 0x11170. The field has two bytes and keeps 0x1170, seen below as 11
    // 70 at offset 300.
    header.SetAttribute("Phase Averages", 70000.7F);
    // Cut towards zero to -1, not down to -2, so both bytes at offset 202 become ff.
    header.SetAttribute("attr.sw_llc", -1.9);
    EXPECT_TRUE(Succeeded(header));
    Close(*existing);
    EXPECT_EQ(ReadBytes(path), expected.replace(300, 2, "\x11\x70"s).replace(202, 2, "\xff\xff"s));
}

TEST_F(ClassicHeader, AFloatFieldWithoutAnIntegerValueReadsAsTheDefault) {
    const Path path = CopyOfSample("classic-1.bin");
    const struct {
        // Big-endian floats: a quiet NaN, both infinities and the largest finite float. The last
        // one is a proper number, yet far beyond any 64-bit integer.
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"\x7f\xc0\0\0", "nan"},
        {"\x7f\x80\0\0", "inf"},
        {"\xff\x80\0\0", "-inf"},
        {"\x7f\x7f\xff\xff", "3.4028234663852886e+38"},
    };
    for (const auto& [bytes, shown] : cases) {
        // The length is passed because three of the patterns contain zero bytes, at which a string
        // made from the pointer alone would end.
        Corrupt(path, 184, std::string(bytes, 4));
        const auto damaged = Open("Legacy", path);
        DataAttributes& header = *MeasurementOf(*damaged).GetAttributes();
        // Each integer type is asked with a default of its own, 7, 8 and 9, so the result shows
        // that the default of this very call came back.
        EXPECT_EQ(header.GetAttribute("attr.lateral_res", std::int32_t{7}), 7) << shown;
        EXPECT_TRUE(Failed(header, StatusCode::WrongDataType, "attr.lateral_res holds "s + shown)) << shown;
        EXPECT_EQ(header.GetAttribute("attr.lateral_res", std::uint64_t{8}), 8U) << shown;
        EXPECT_TRUE(Failed(header, StatusCode::WrongDataType, "no uint64 can hold")) << shown;
        EXPECT_EQ(header.GetAttribute("attr.lateral_res", std::int16_t{9}), 9) << shown;
        EXPECT_TRUE(Failed(header, StatusCode::WrongDataType)) << shown;
        // Read as a float, the field has nothing to convert, so the same four patterns are
        // ordinary values and the call succeeds. Comparing with isnan is needed because a NaN is
        // not equal even to itself.
        EXPECT_EQ(std::isnan(header.GetAttribute("attr.lateral_res", 0.0F)), shown == "nan"s) << shown;
        EXPECT_TRUE(Succeeded(header));
    }
    // 300.7 as a float, which is cut to 300 and keeps its low eight bits.
    Corrupt(path, 184, "\x43\x96\x59\x9a");
    const auto finite = Open("Legacy", path);
    // 300 is 0x12C, and its low byte 0x2C is 44.
    EXPECT_EQ(MeasurementOf(*finite).GetAttributes()->GetAttribute("attr.lateral_res", std::uint8_t{0}), 44);
}

TEST_F(ClassicHeader, AStoredHeaderKeepsItsMagicNumber) {
    const Path path = CopyOfSample("classic-1.bin");
    const auto existing = Open("Legacy", path, DataFiler::ReadWrite);
    DataAttributes& header = *MeasurementOf(*existing).GetAttributes();
    // Both numbers name a format other than the sample's. The literals are unsigned, and as an int
    // they keep their bits but turn negative.
    for (const int magic : {0x881B0371, 0x881B0370}) {
        header.SetAttribute("magic_number", magic);
        EXPECT_TRUE(Failed(header, StatusCode::HeaderFormatFrozen));
    }
    // Setting the number that the header already has asks for no change of format and is accepted,
    // and the file stays as it was.
    header.SetAttribute("magic_number", 0x881B036F);
    EXPECT_TRUE(Succeeded(header));
    Close(*existing);
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath("classic-1.bin")));
}

// A display name over a coded field answers with a text when read as a string and with the code
// when read as a number. Where a code has no text, as 9 for the acquisition mode, the string read
// gives the default while the number is still there. Code 33 of the system type gets a text built
// from the number. Two display names share attr.setup_type and give different texts for the same
// code.
TEST_F(ClassicHeader, CodesAreShownAsTexts) {
    const struct {
        const char *name, *field;
        int code;
        const char* text;
    } cases[] = {
        {"Acquisition Mode", "attr.acq_type", 7, "Tozmir"},
        {"Acquisition Mode", "attr.acq_type", 9, "(none)"},
        {"Fringe Removal", "attr.rem_fringes", 3, "Eight"},
        {"Ring-Spot", "attr.ring_of_fire", 5, "Ring"},
        {"Scan Direction", "attr.scan_direction", 2, "Upward"},
        {"Surface Type", "attr.surface_type", 301, "Film Top Surface"},
        {"System Type", "attr.sys_type", 33, "System Type 33"},
        {"Measurement Setup Type", "attr.setup_type", 0, "Single Pass,Catseye"},
        {"Measurement Setup Type", "attr.setup_type", 1, "Wedge Transmissive,Double Pass,Confocal"},
        {"Measurement Setup Type", "attr.setup_type", 5, "Prism Internal SP,Right Side - One Measurement"},
        {"Measurement Type", "attr.setup_type", 0, "Standard,Corner Cube,Radius Scale"},
        {"Measurement Type", "attr.setup_type", 5, "Angles,Wqx"},
        {"Measurement Type", "attr.setup_type", 7, "(none)"},
    };
    for (const auto& [name, field, code, text] : cases) {
        attributes.SetAttribute(field, code);
        EXPECT_EQ(Text(name), text);
        EXPECT_EQ(Number(name), code);
    }
}

// The cases share one header and build on each other, so their order matters. "Unknown" follows a
// stored 5 and must turn it into 0, and the refused version "6.40000.1" must leave the 5.0.0 of
// the case before it. Texts are matched without regard to case, and what is read back is the
// header's own spelling.
TEST_F(ClassicHeader, TextsAreStoredAsCodes) {
    const struct {
        const char *name, *text, *field;
        int code;
        const char* shown;
    } cases[] = {
        {"Acquisition Mode", "bright/dark", "attr.acq_type", 5, "Bright/Dark"},
        {"Acquisition Mode", "Unknown", "attr.acq_type", 0, "PSI"},
        {"Fringe Removal", "Four", "attr.rem_fringes", 1, "Eight"},
        {"Scan Direction", "DOWNWARD", "attr.scan_direction", 1, "Downward"},
        {"Software Info Version", "4.2.10", "swinfo.vers.bug", 10, "4.2.10"},
        {"Software Info Version", "5", "swinfo.vers.min", 0, "5.0.0"},
        {"Software Info Version", "6.40000.1", "swinfo.vers.maj", 5, "5.0.0"},
        {"Scan Length", "  100 um bipolar", "attr.fda_res", 0, "100 "},
        {"Measurement Type", "Angles", "attr.setup_type", 0, "Standard,Corner Cube,Radius Scale"},
        {"System Serial Number", "40000", "attr.sys_serial", -25536, "40000"},
        {"System Serial Number", "70000", "attr.sys_serial", 0, "70000"},
        {"System Serial Number", "4464", "attr.sys_serial2", 0, "4464"},
    };
    for (const auto& [name, text, field, code, shown] : cases) {
        attributes.SetAttribute(name, text);
        EXPECT_EQ(Number(field), code) << text;
        // Read as a wide string this time, so the expected UTF-8 text is decoded first.
        EXPECT_EQ(attributes.GetAttribute(name, L""s), DecodeUtf8(shown));
    }
    attributes.SetAttribute("attr.sys_serial2", 70000);
    EXPECT_EQ(Text("System Serial Number"), "70000");
}

TEST_F(ClassicHeader, NumbersCarryTheirUnits) {
    // The field is in meters, so 500 nm is stored as 5e-7.
    attributes.SetAttribute("Wavelength", UnitNumber(500, new LinearConverter(Unit::NanoMeters)));
    EXPECT_EQ(attributes.GetAttribute("attr.wavelength_in", 0.0F), 5e-7F);
    // The number passed in decides the unit of the answer: its converter is for micrometers, so
    // 5e-7 m comes back as 0.5.
    UnitNumber inMicrometers(0, new LinearConverter(Unit::MicroMeters));
    attributes.GetAttribute("Wavelength", inMicrometers);
    EXPECT_FLOAT_EQ(static_cast<float>(inMicrometers.GetValue()), 0.5F);
    // A number without a unit is the field's own, as a write stores such values as they are.
    attributes.SetAttribute("Wavelength", UnitNumber(6e-7));
    EXPECT_EQ(attributes.GetAttribute("attr.wavelength_in", 0.0F), 6e-7F);
    // An angle cannot be turned into a length, so the converter is refused instead of the bare 1.0
    // being stored.
    attributes.SetAttribute("Wavelength", UnitNumber(1.0, new AngleConverter));
    EXPECT_TRUE(Failed(attributes, StatusCode::UnsuitableConverter));

    // Pixels are whole numbers, so 639.9 is cut and the table below expects 639.
    attributes.SetAttribute("Camera Width", UnitNumber(639.9, new LateralConverter));
    attributes.SetAttribute("attr.min_mod", 512);
    attributes.SetAttribute("Obliquity", UnitNumber(1.25));
    const struct {
        const char* name;
        int category;
        double value;
    } cases[] = {{"Camera Width", UnitConverter::LateralCat, 639},
                 {"Modulation Threshold", UnitConverter::PercentCat, 512 / 10.23F},
                 {"Prism Angle", UnitConverter::AngleCat, 0},
                 {"Obliquity", UnitConverter::NoUnitsCat, 1.25}};
    for (const auto& [name, category, value] : cases) {
        // The returned number belongs to the caller, hence the unique_ptr.
        const std::unique_ptr<UnitNumber> number(attributes.GetUnitNumber(name));
        EXPECT_EQ(number->GetUnitManager().GetType(), category) << name;
        EXPECT_EQ(number->GetValue(), value) << name;
    }
    // The plain field name offers no unit number, although "Wavelength" over the same field
    // accepts one.
    EXPECT_EQ(attributes.GetUnitNumber("attr.wavelength_in"), nullptr);
}

TEST_F(ClassicHeader, TheFiducialEditorSeesFourSetsOfSeven) {
    // A set holds at most seven fiducials, so a count of 12 is stored as 7. The sets are numbered
    // from 1 and the fields lettered from a, so set 3 is the field ending in c.
    attributes.SetAttribute("Fiducial Editor.Fiducial Set 3.Fiducial Count", 12.0);
    // X and Y alternate in the array, which counts from 0: fiducial 7 has its Y at (7 - 1) * 2 + 1
    // = 13.
    attributes.SetAttribute("Fiducial Editor.Fiducial Set 2.Fiducial 7.Y", 42);
    EXPECT_EQ(Number("attr.n_fiducials_c"), 7);
    EXPECT_EQ(Number("attr.fiducials_b[13]"), 42);
    EXPECT_EQ(Number("Fiducial Editor.Fiducial Set Count"), 4);
}

TEST_F(ClassicHeader, DatesAreLocalWallClockTimeInEveryZone) {
    constexpr std::int64_t utc = 1247580300;  // 14 July 2009, 14:05
    for (const auto& [zone, hoursEast] :
         {std::pair("UTC", 0), {"Europe/Berlin", 2}, {"Asia/Tokyo", 9}, {"America/Denver", -6}}) {
        const TimeZone scope(zone);
        // Shifts the stamp so that the clock on the wall shows 14:05 in each zone. In Berlin, two
        // hours east, that is 12:05 UTC; in Denver, six hours west, it is 20:05 UTC.
        const std::int64_t time = utc - hoursEast * 3600;
        attributes.SetAttribute("Software Info Date", TimeStampRecord{time});
        EXPECT_EQ(Text("swinfo.date"), "Tue Jul 14 14:05:00 2009") << zone;
        // The zone in the text is passed over: with EDT in it, the text still gives 14:05 of the
        // zone in force. The month is found in capitals too.
        attributes.SetAttribute("swinfo.date", "Tue JUL 14 14:05:00 EDT 2009");
        const TimeStampRecord read = attributes.GetAttribute("Software Info Date", TimeStampRecord{});
        EXPECT_EQ(read.time, time) << zone;
        EXPECT_EQ(read.dstflag, 1);
    }
    // Without a year the text is no date, so the default of 7 comes back.
    attributes.SetAttribute("swinfo.date", "Tue Jul 14 14:05");
    EXPECT_EQ(attributes.GetAttribute("Software Info Date", TimeStampRecord{7}).time, 7);
    attributes.SetAttribute("Time Stamp", TimeStampRecord{utc});
    // 2^31 is one more than a signed 32-bit field can hold. The write is refused, and the stamp
    // set just before it stays.
    attributes.SetAttribute("Time Stamp", TimeStampRecord{std::int64_t{1} << 31});
    EXPECT_TRUE(Failed(attributes, StatusCode::WriteFailed));
    EXPECT_EQ(Number("attr.time_stamp"), utc);
}

TEST_F(ClassicHeader, ASoftwareDateIsWhatItsTextGivesAndEveryOneWritesBack) {
    // With local time equal to UTC, the expected seconds can be worked out from the calendar
    // alone.
    const TimeZone zone("UTC0");
    const auto seconds = [](int year, unsigned month, unsigned day, int hour, int minute, int second) {
        const std::chrono::sys_days date = std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day);
        // For 14 July 2009, 14:05, that is 14439 days * 86400 + 50700 = 1247580300, the stamp used
        // in the test above.
        return date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second;
    };
    const struct {
        const char* text;
        std::optional<std::int64_t> time;
    } dates[] = {
        {"Tue Jul 14 14:05:00 2009", seconds(2009, 7, 14, 14, 5, 0)},
        {"tue jul 14 14:05:00 UTC 2009", seconds(2009, 7, 14, 14, 5, 0)},
        {"Fri Dec 31 23:59:59 9999", seconds(9999, 12, 31, 23, 59, 59)},
        {"Sat Jan  1 00:00:00 0", seconds(0, 1, 1, 0, 0, 0)},
        // No month, or a date or time that the calendar lacks, or a year beyond four digits.
        {"Tue Jly 14 14:05:00 2009", std::nullopt},
        {"Tue 7 14 14:05:00 2009", std::nullopt},
        {"Tue Jul 32 14:05:00 2009", std::nullopt},
        {"Tue Jul 0 14:05:00 2009", std::nullopt},
        {"Sun Feb 29 14:05:00 2009", std::nullopt},
        {"Tue Jul 14 24:05:00 2009", std::nullopt},
        {"Tue Jul 14 14:60:00 2009", std::nullopt},
        {"Tue Jul 14 14:05:60 2009", std::nullopt},
        {"Tue Jul 14 14:05:00 10000", std::nullopt},
        {"Tue Jul 14 14:05:00 -1", std::nullopt},
    };
    // None of the dates in the table gives -1, so this default marks a text that was not taken as
    // a date.
    const TimeStampRecord unset{-1};
    for (const auto& [text, time] : dates) {
        SCOPED_TRACE(text);
        attributes.SetAttribute("swinfo.date", text);
        const TimeStampRecord read = attributes.GetAttribute("Software Info Date", unset);
        // A text that is no date is not an error: the read succeeds and gives the default.
        EXPECT_TRUE(Succeeded(attributes));
        EXPECT_EQ(read.time, time.value_or(unset.time));
        if (!time) continue;
        // Writing back what was read and reading it again must give an equal record, which covers
        // the first and last years that are allowed.
        attributes.SetAttribute("Software Info Date", read);
        EXPECT_TRUE(Succeeded(attributes));
        EXPECT_EQ(attributes.GetAttribute("Software Info Date", unset), read);
    }

    // A stamp whose year four digits cannot hold changes nothing, by name or in a bag.
    attributes.SetAttribute("swinfo.date", "Tue Jul 14 14:05:00 2009");
    // Years 0 to 9999 run from -62167219200 to 253402300799, so the first stamp lies above that
    // range and the second below it. The third is the largest stamp there is.
    for (const std::int64_t time : {std::int64_t{300000000000}, std::int64_t{-70000000000}, INT64_MAX}) {
        attributes.SetAttribute("Software Info Date", TimeStampRecord{time});
        EXPECT_TRUE(Failed(attributes, StatusCode::WriteFailed, "swinfo.date")) << time;
        PropertyBag bag;
        // A comment that could be stored by itself. It must not appear in the header, because a
        // bag with one refused value is refused as a whole.
        bag.SetValue("Comment", "changed"s);
        bag.SetValue("Software Info Date", TimeStampRecord{time});
        attributes.SetAttribute("", bag);
        EXPECT_TRUE(Failed(attributes, StatusCode::WriteFailed, "swinfo.date")) << time;
        EXPECT_EQ(Text("swinfo.date"), "Tue Jul 14 14:05:00 2009");
        EXPECT_EQ(Text("attr.comment"), "");
    }
}

TEST_F(ClassicHeader, ABagCopiesEveryFieldThatIsNotProtected) {
    const Path path = CopyOfSample("classic-3-frames.bin");
    const auto source = Open("Legacy", path, DataFiler::ReadWrite);
    DataAttributes& from = *MeasurementOf(*source).GetAttributes();
    // Code 9 has no text, and "no date" gives no stamp, so the bag has to bring these fields
    // across without relying on their display names.
    from.SetAttribute("attr.acq_type", 9);
    from.SetAttribute("attr.scan_descr", "100 um bipolar");
    from.SetAttribute("swinfo.date", "no date");
    PropertyBag bag;
    from.GetAttribute("", bag, false, false);
    // All but the date that the text does not give.
    EXPECT_EQ(bag.GetCount(), 275 + 106);
    EXPECT_FALSE(bag.HasProperty("Software Info Date"));

    // Replaces the comment taken from the source, which shows that edits made in the bag win.
    bag.SetValue("Comment", "edited"s);
    attributes.SetAttribute("", bag);
    EXPECT_TRUE(Succeeded(attributes));
    EXPECT_EQ(Text("attr.comment"), "edited");
    // Protected fields stay at the values of the new header, whatever the source has in them.
    EXPECT_EQ(Number("cn_width"), 0);
    EXPECT_EQ(Number("attr.obliquity_factor"), 0);
    Close(*filer);
    const std::string copy = ReadBytes(Scratch());
    // The source was edited too, so its file must be written before it can serve as the expected
    // bytes.
    Close(*source);
    const std::string expected = ReadBytes(path);
    // Between these lie the comment and the protected fields.
    for (const auto& [first, end] : {std::pair<std::size_t, std::size_t>(0, 48), {188, 738}, {740, 814}, {815, 1454}}) {
        EXPECT_EQ(copy.substr(first, end - first), expected.substr(first, end - first)) << first;
    }
}

TEST_F(ClassicHeader, ABagNeverRescalesAStoredSurfaceNorReplacesTheCameraWindow) {
    const DoubleMatrix2D surface = SampleSurface();
    // The surface is stored before the bag arrives. A bag that changed the wavelength would alter
    // the heights read back at the end.
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    PropertyBag bag;
    bag.SetValue("attr.phase_res", 1);  // The stored step, which a bag may hold.
    bag.SetValue("Wavelength", UnitNumber(1e-6, new LinearConverter));
    bag.SetValue("attr.camera_width", 1);
    bag.SetValue("Camera Height", UnitNumber(1, new LateralConverter));
    const Window2D camera(10, 20, 100, 50);
    element.SetDataContext(&camera, nullptr, &bag);
    EXPECT_TRUE(Succeeded(element));
    // The camera reaches from the origin to the far edge of the window: 20 + 100 = 120 wide and 10
    // + 50 = 60 high. The 1 that the bag gives for each is ignored.
    EXPECT_EQ(std::pair(Number("attr.camera_width"), Number("attr.camera_height")), std::pair(120, 60));

    // A window that starts before the origin is not supported, and a height of 40000 does not fit
    // the field. Either way the earlier camera size stays.
    for (const auto& [window, code] : {std::pair(Window2D(-1, 0, 5, 5), StatusCode::NotSupported),
                                       {Window2D(0, 0, 5, 40000), StatusCode::WriteFailed}}) {
        element.SetDataContext(&window, nullptr, nullptr);
        EXPECT_TRUE(Failed(element, code));
        EXPECT_EQ(Number("attr.camera_width"), 120);
    }
    Close(*filer);
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", Scratch()), surface, sampleFringe / 32768));
}

TEST_F(ClassicHeader, ConvertersFollowTheHeaderAtAFixedAddress) {
    // Both pointers are fetched before there is a surface and are never fetched anew for the
    // conversions below, so these work only if the objects stay and follow the header.
    UnitManager* const x = element.GetSurfaceXConverter();
    UnitManager* const z = element.GetSurfaceZConverter();
    DoubleMatrix2D surface = SampleSurface();
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Meters, 632.8e-9));
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    // 32768 steps make one fringe, which is half the wavelength: 632.8 / 2 = 316.4 nm.
    EXPECT_NEAR(z->ConvertFromBaseUnit(32768, Unit::NanoMeters), 316.4, 1e-4);
    EXPECT_EQ(x->GetConverter()->GetParameter(0), 1.5e-6F);

    attributes.SetAttribute("attr.wavelength_in", 4 * 632.8e-9);
    attributes.SetAttribute("attr.lateral_res", 3);
    EXPECT_EQ(element.GetZConverter("surface"), z);
    EXPECT_EQ(element.GetSurfaceYConverter(), x);
    // The wavelength is four times as long, so a quarter of the steps, 8192, gives the same
    // height.
    EXPECT_NEAR(z->ConvertFromBaseUnit(8192, Unit::NanoMeters), 316.4, 1e-4);
    EXPECT_EQ(x->GetConverter()->GetParameter(0), 3);
    EXPECT_EQ(element.GetZConverter("Mask"), nullptr);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
