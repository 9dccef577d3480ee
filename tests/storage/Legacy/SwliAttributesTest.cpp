/*
 * Tests the attributes of SWLI headers of versions 1 to 4: which names each version has, how
 * display texts and derived numbers relate to the stored fields, and what reaches the file. Most
 * tests call HeaderOf, which opens a writable copy of a sample in the shared filer, change the
 * header through its setters, and read it back. Those that look at the file close the filer first
 * and then compare bytes with the sample or open the file again.
 */
#include "tests/storage/Legacy/SwliTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

class SwliAttributes : public SwliTest {
protected:
    /// Of a sample that may be changed.
    DataAttributes& HeaderOf(int version) {
        // Lets go of the previous file before the next copy is made and opened; the assignment
        // alone would destroy the old filer only after that. A header reference from an earlier
        // call is invalid from here on.
        filer.reset();
        filer = Open("Legacy", CopyOfSample(SampleName(version)), DataFiler::ReadWrite);
        return *AcquisitionOf(*filer).GetAttributes();
    }

    std::unique_ptr<DataFiler> filer;
};

TEST_F(SwliAttributes, EachVersionHasItsOwnNames) {
    // Fields and display names, less the aliases of fields that the version lacks and the software date, whose text
    // in the samples gives none.
    const std::size_t counts[] = {46 + 35 - 7 - 1, 52 + 35 - 4 - 1, 55 + 36 - 1, 57 + 36 - 1};
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        DataAttributes& header = HeaderOf(version);
        PropertyBag bag;
        header.GetAttribute("", bag, false, true);
        // The expected counts are 73, 82, 90 and 92. A field or display name that is added or
        // dropped in one version has to be reflected in that version's sum.
        EXPECT_EQ(bag.GetCount(), counts[version - 1]);
        EXPECT_EQ(header.GetAttributeType("ObjMag"), AttributeType::Float);
        header.SetAttribute("ObjMag", 50);
        // The name has a type in every version, but in versions 1 and 2 the value set is not kept
        // and the read falls back to -1.
        EXPECT_EQ(header.GetAttribute("ObjMag", -1), version >= 3 ? 50 : -1);

        const std::unique_ptr<UnitNumber> light(header.GetUnitNumber("Light Level"));
        ASSERT_EQ(light != nullptr, version >= 3);
        if (!light) continue;
        EXPECT_EQ(light->GetValue(), header.GetAttribute("attr.light_level_pct", 0.0));
        EXPECT_EQ(light->GetUnitManager().GetType(),
                  version == 3 ? UnitConverter::PercentCat : UnitConverter::NoUnitsCat);
    }
}

TEST_F(SwliAttributes, DisplayTextsAreStoredInTheirFields) {
    // The rows share one header and run in order. A text that is not taken must leave the value of
    // the row before: "long" and "infinite" keep 12.5, and 4294967297, which is 2^32 + 1, keeps
    // -70000 instead of wrapping to 1.
    const struct {
        const char *name, *text, *field;
        double stored;
        const char* shown;
    } cases[] = {
        {"Scan Direction", "sideways", "attr.sign", -1, "Upward"},
        {"Scan Direction", "downward", "attr.sign", 1, "Downward"},
        {"Scan Length", " 12.5 um", "attr.scan_length", 12.5, "12.50"},
        {"Scan Length", "long", "attr.scan_length", 12.5, "12.50"},
        {"Scan Length", "infinite", "attr.scan_length", 12.5, "12.50"},
        {"Software Info Name", "vantelbrik", "sw_type", 2, "Vantelbrik"},
        {"Software Info Version", "7.1", "sw_min_vers", 1, "7.1.0"},
        {"Software Info Version", "6.40000.1", "sw_min_vers", 40000, "6.40000.1"},
        {"System Serial Number", "-70000", "attr.sys_serial", -70000, "-70000"},
        {"System Serial Number", "4294967297", "attr.sys_serial", -70000, "-70000"},
        {"System Serial Number", "none", "attr.sys_serial", -70000, "-70000"},
        {"System Serial Number", " ", "attr.sys_serial", 0, "(absent)"},
        {"System Type", "System Type 33", "attr.sys_type", 33, "System Type 33"},
    };
    DataAttributes& header = HeaderOf(2);
    for (const auto& [name, text, field, stored, shown] : cases) {
        header.SetAttribute(name, std::string(text));
        // The fallback 0.5 equals none of the expected values, so a field that cannot be read does
        // not pass by chance.
        EXPECT_EQ(header.GetAttribute(field, 0.5), stored) << text;
        EXPECT_EQ(header.GetAttribute(name, "(absent)"s), shown);
    }
}

TEST_F(SwliAttributes, TheScanIncrementDoesWithoutTheFieldsThatAVersionLacks) {
    for (const auto& [version, increment] : {std::pair(1, -0.5F), {2, -30.0F}, {3, -210.0F}, {4, -210.0F}}) {
        DataAttributes& header = HeaderOf(version);
        for (const auto& [name, value] : {std::pair("WavelengthMean", 8.0),
                                          {"attr.sign", -1},
                                          {"FringesPerFrame", 1},
                                          {"SysScanCal", 3},
                                          {"RampScanCal", 5},
                                          {"SlowRampScaler", 7},
                                          {"PifocGain", 2}}) {
            // The status is not checked, as an older version does not have all of these fields.
            header.SetAttribute(name, value);
        }
        // Versions 3 and 4 use every factor: 8 * 0.5 * -1 * 1 * 3 * 5 * 7 / 2 = -210. Without the
        // 7 of SlowRampScaler this is the -30 of version 2. The -0.5 of version 1 equals -1 * 1 /
        // 2, the sign times FringesPerFrame over PifocGain.
        EXPECT_EQ(header.GetAttribute("ScanIncrement", 0.0F), increment);
        // The cast truncates toward zero, so version 1 is expected to give 0 for -0.5.
        EXPECT_EQ(header.GetAttribute("ScanIncrement", 9), static_cast<int>(increment));
        header.SetAttribute("PifocGain", 0);
        // PifocGain is the divisor. A gain of zero gives an increment of 0, neither an infinity
        // nor the fallback 9.
        EXPECT_EQ(header.GetAttribute("ScanIncrement", 9.0), 0.0);
    }
}

TEST_F(SwliAttributes, AScanIncrementBeyondTheFloatsRangeIsNoFloat) {
    DataAttributes& header = HeaderOf(4);
    for (const auto& [name, value] : {std::pair("WavelengthMean", 3e38F),
                                      {"attr.sign", 1.0F},
                                      {"FringesPerFrame", 1.0F},
                                      {"SysScanCal", 1.0F},
                                      {"RampScanCal", 1.0F},
                                      {"SlowRampScaler", 1.0F},
                                      {"PifocGain", 1e-38F}}) {
        header.SetAttribute(name, value);
        ASSERT_TRUE(Succeeded(header)) << name;
    }
    // The increment is about 1.5e76, far above the largest float of about 3.4e38, though each
    // factor fits a float. Float and int reads return their fallback and report WrongDataType;
    // only the double read succeeds.
    EXPECT_EQ(header.GetAttribute("ScanIncrement", 0.5F), 0.5F);
    EXPECT_TRUE(Failed(header, StatusCode::WrongDataType, ", which no float can hold"));
    EXPECT_EQ(header.GetAttribute("ScanIncrement", 9), 9);
    EXPECT_TRUE(Failed(header, StatusCode::WrongDataType));
    // The factors are widened from float because that is how they were set. The double literals
    // 3e38 and 1e-38 are slightly different numbers and would break the exact comparison.
    const double increment = double{3e38F} * 0.5 / double{1e-38F};
    EXPECT_EQ(header.GetAttribute("ScanIncrement", 0.0), increment);
    EXPECT_TRUE(Succeeded(header));
    // Like every derived name, it takes no value.
    header.SetAttribute("ScanIncrement", 2.0);
    EXPECT_EQ(header.GetAttribute("ScanIncrement", 0.0), increment);
    // A bag is not handed a number that its type cannot hold either.
    PropertyBag bag;
    header.GetAttribute("", bag, false, true);
    EXPECT_TRUE(Succeeded(header));
    // The name that does not fit is left out without failing the call, and other names still
    // arrive.
    EXPECT_FALSE(bag.HasProperty("ScanIncrement"));
    EXPECT_TRUE(bag.HasProperty("ScanLength"));
}

TEST_F(SwliAttributes, AChangedHeaderIsRewrittenInItsOwnVersionAndByteOrder) {
    for (int version = 1; version <= 4; ++version) {
        DataAttributes& header = HeaderOf(version);
        header.SetAttribute("Camera Width", UnitNumber(0x10203, new LateralConverter));
        header.SetAttribute("magic_number", 0x0B57959E + version % 4);
        EXPECT_TRUE(Failed(header, StatusCode::HeaderFormatFrozen));
        Close(*filer);

        std::string expected = ReadBytes(SamplePath(SampleName(version)));
        // 0x10203 has four different bytes, which makes the order visible: 00 01 02 03 at offset
        // 136 in versions 1 and 2, 03 02 01 00 at offset 832 in versions 3 and 4. The s suffix is
        // needed, since a plain literal that starts with a zero byte would be taken as empty. All
        // other bytes must match the sample, so the refused magic_number leaves no trace.
        expected.replace(version <= 2 ? 136 : 832, 4, version <= 2 ? "\x00\x01\x02\x03"s : "\x03\x02\x01\x00"s);
        EXPECT_EQ(ReadBytes(Scratch(SampleName(version))), expected);
    }
}

TEST_F(SwliAttributes, ABagChangesNothingThatDescribesTheData) {
    for (int version = 1; version <= 4; ++version) {
        DataAttributes& header = HeaderOf(version);
        PropertyBag bag;
        header.GetAttribute("", bag, false, true);
        for (const char* const name :
             {"magic_number", "hdr_size", "pxfbuf_offs", "window_x", "mask_bits", "LateralRes"})
            bag.SetValue(name, 77);
        // LateralRes can be changed by its own setter, as the next test does, but not by way of a
        // bag.
        header.SetAttribute("", bag);
        EXPECT_TRUE(Succeeded(header));
        Close(*filer);
        EXPECT_EQ(ReadBytes(Scratch(SampleName(version))), ReadBytes(SamplePath(SampleName(version))));
    }
}

TEST_F(SwliAttributes, TheLateralConverterFollowsTheResolution) {
    DataAttributes& header = HeaderOf(4);
    // Fetched once, before the changes: the same object must follow each new resolution, so code
    // that holds the pointer sees the current value.
    const UnitManager* const units = AcquisitionOf(*filer).GetMaskXConverter();
    header.SetAttribute("LateralRes", 2);
    EXPECT_EQ(units->GetConverter()->GetParameter(0), 2.0);
    header.SetAttribute("Resolution", UnitNumber(250, new LinearConverter(Unit::MilliMeters)));
    // 250 millimetres arrive as 0.25, so the parameter is in metres.
    EXPECT_EQ(units->GetConverter()->GetParameter(0), 0.25);
    EXPECT_EQ(AcquisitionOf(*filer).GetContrastYConverter(), units);
}

TEST_F(SwliAttributes, ANewHeaderDescribesOnlyWhatIsWritten) {
    filer = Open("Legacy", Scratch(), DataFiler::Create);
    AcquisitionElement& element = NewAcquisition(*filer);
    // Accepted because nothing is stored yet. The write below must not let these leftover values
    // announce a peak frame that was never passed.
    for (const char* const name : {"pfn_offs", "pfn_size"}) element.GetAttributes()->SetAttribute(name, 2000);
    element.WriteAcquisition({.mask = &mask});
    Close(*filer);

    filer = Open("Legacy", Scratch());
    EXPECT_TRUE(AcquisitionOf(*filer).HasMaskData());
    EXPECT_FALSE(AcquisitionOf(*filer).HasPeakFrameData());
    EXPECT_EQ(AcquisitionOf(*filer).GetAttributes()->GetAttribute("attr.sign", 0), 1);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
