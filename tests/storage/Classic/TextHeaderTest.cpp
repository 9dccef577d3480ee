// The header that XYZ and ASCII files share, seen through both.

#include <cmath>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

struct Format {
    std::string name;
    std::string sample;
    std::string formatLine;
    bool hasZoomLine;
};

class TextHeader : public StorageTest, public testing::WithParamInterface<Format> {
protected:
    static const std::string& Name() { return GetParam().name; }
    static std::string Sample() { return GetParam().sample + ".txt"; }

    /// A copy of the sample in which `from` has become `to`.
    Path Edited(std::string_view from, std::string_view to) const {
        const Path path = CopyOfSample(Sample());
        ReplaceText(path, from, to);
        return path;
    }

    /// Writes the samples' surface under the attributes that `set` gives, and answers the file's bytes.
    std::string Written(const std::function<void(DataAttributes&)>& set) const {
        const DoubleMatrix2D surface = SampleSurface();
        const auto filer = Open(Name(), Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        set(*element.GetAttributes());
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Succeeded(element));
        Close(*filer);
        return ReadBytes(Scratch());
    }

    static std::string TextIn(const Path& path, const std::string& name) {
        return MeasurementOf(*Open(Name(), path)).GetAttributes()->GetAttribute(name, std::string("(absent)"));
    }
};

INSTANTIATE_TEST_SUITE_P(, TextHeader,
                         testing::Values(Format{"XYZ", "xyz", "Vosk XYZ Data File - Format 1", false},
                                         Format{"Ascii", "ascii-2-frames", "Vosk ASCII Data File - Format 2", true}),
                         [](const auto& test) { return test.param.name; });

TEST_P(TextHeader, EveryLineEndAndLetterCaseReadsTheSameAndChangesNothing) {
    const DoubleMatrix2D surface = ReadSurface(Name(), SamplePath(Sample()));
    for (const char dropped : {'\0', '\r', '\n'}) {
        std::string bytes = ReadBytes(Edited("Data File", "DATA file"));
        std::erase(bytes, dropped);
        WriteBytes(Scratch(), bytes);

        const auto filer = Open(Name(), Scratch(), DataFiler::ReadWrite);
        ExpectSampleFields(*MeasurementOf(*filer).GetAttributes(), GetParam().sample + ".fields");
        Close(*filer);
        EXPECT_TRUE(SameValues(ReadSurface(Name(), Scratch()), surface));
        EXPECT_EQ(ReadBytes(Scratch()), bytes);
    }
    EXPECT_THAT(Printed(), IsEmpty());
}

TEST_P(TextHeader, ABagCarriesAllButTheProtectedFieldsIntoTheSameLines) {
    PropertyBag bag;
    MeasurementOf(*Open(Name(), SamplePath(Sample()))).GetAttributes()->GetAttribute("", bag, false, true);
    // 28 display names and 51 fields, and the format's own, less the software date, whose text gives none.
    EXPECT_EQ(bag.GetCount(), GetParam().hasZoomLine ? 32 + 56 - 1 : 29 + 52 - 1);
    EXPECT_FALSE(bag.HasProperty("Software Info Date"));
    for (const char* const hidden : {"ac_width", "cn_n_bytes", "magic_number"}) EXPECT_FALSE(bag.HasProperty(hidden));

    std::string expected = ReadBytes(SamplePath(Sample()));
    expected.erase(expected.find('#') + 3);
    if (GetParam().hasZoomLine) {
        expected.replace(expected.find("5 3 7 6 3 4095"), 14, "0 0 0 0 0 0");
        expected.replace(expected.find("\"\r\n#"), 4, "\"\n#");
    }
    EXPECT_THAT(Written([&](DataAttributes& attributes) { attributes.SetAttribute("", bag); }),
                testing::StartsWith(expected));

    bag.Clear();
    bag.SetValue("attr.time_stamp", 7);
    bag.SetValue("swinfo.vers.maj", 7);
    bag.SetValue("swinfo.vers.min", 7);
    const std::string bytes = Written([&](DataAttributes& attributes) { attributes.SetAttribute("", bag); });
    EXPECT_THAT(bytes, HasSubstr("\r\n0 0 7 0 \"" + std::string(29, ' ') + "\"\r\n"));
    EXPECT_THAT(bytes, HasSubstr("\r\n0 0.5 6.328e-07 0 1.25 0 1.5e-06 0\r\n"));
    EXPECT_THAT(Printed(), IsEmpty());
}

TEST_P(TextHeader, ATextReadsBackWhateverItHolds) {
    const std::pair<std::string, std::string> texts[] = {
        {"5\" \"flat\"", "5\" \"flat\""},         {"\"123456789\"", "\"123456789\""},
        {" a\nb\r\nc\rd\n", "a b c d"},           {"\n#\n", "#"},
        {"longer than its field", "longer than"},
    };
    for (const auto& text : texts) {
        Written([&](DataAttributes& attributes) { attributes.SetAttribute("Objective", text.first); });
        EXPECT_EQ(TextIn(Scratch(), "Objective"), text.second);
    }
}

TEST_P(TextHeader, AnEditedTextIsReadUpToItsClosingQuoteOrItsWidth) {
    const std::pair<const char*, const char*> fields[] = {
        {"\"\"", ""},
        {"\" a\"b \"              ", "a\"b"},
        {"\"12345678901", "12345678901"},
        {"\"1234567890123\"", "12345678901"},
    };
    for (const auto& [field, text] : fields) EXPECT_EQ(TextIn(Edited("\"rbvtepnaysi\"", field), "attr.obj_name"), text);
}

TEST_P(TextHeader, ASerialNumberReadsBackAsItWasSet) {
    const std::pair<std::string, std::string> serials[] = {{"40000", "-25536"}, {"65536", "65536"}, {"70000", "70000"}};
    for (const auto& serial : serials) {
        const std::string bytes =
            Written([&](DataAttributes& attributes) { attributes.SetAttribute("System Serial Number", serial.first); });
        EXPECT_THAT(bytes, HasSubstr("\r\n0 0 0 0 " + serial.second + " 0 \""));
        EXPECT_EQ(TextIn(Scratch(), "System Serial Number"), serial.first);
    }
    EXPECT_EQ(MeasurementOf(*Open(Name(), Scratch())).GetAttributes()->GetAttribute("attr.sys_serial", 0), 4464);
}

TEST_P(TextHeader, AnyFiniteFloatReadsBackAndNoOtherIsWritten) {
    using Limits = std::numeric_limits<float>;
    for (const float value : {Limits::max(), -Limits::max(), Limits::denorm_min()}) {
        Written([&](DataAttributes& attributes) { attributes.SetAttribute("attr.part_thickness", value); });
        const auto filer = Open(Name(), Scratch());
        EXPECT_THAT(MeasurementOf(*filer).GetAttributes()->GetAttribute("attr.part_thickness", 0.0F),
                    testing::FloatNear(value, std::abs(value) * 1e-5F));
    }
    // A reader would refuse the file, so the setter refuses the value, and the write goes on without it.
    for (const float value : {-Limits::infinity(), Limits::quiet_NaN()}) {
        std::filesystem::remove(Scratch());
        Written([&](DataAttributes& attributes) {
            attributes.SetAttribute("attr.part_thickness", value);
            EXPECT_TRUE(
                Failed(attributes, StatusCode::WriteFailed, "does not fit the header field attr.part_thickness"));
        });
        const auto filer = Open(Name(), Scratch());
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("attr.part_thickness", -1.0F), 0.0F);
    }
}

TEST_P(TextHeader, AWrongLineFailsTheOpen) {
    const struct {
        std::string from, to;
        int code;
    } cases[] = {
        {GetParam().formatLine, GetParam().formatLine + " ", StatusCode::ReadFailed},
        {" 285803639", "", StatusCode::InvalidContent},
        {"3207.25", "3207,25", StatusCode::InvalidContent},
        {"27258", "65536", StatusCode::InvalidContent},
        {"\n5 3 7 6\r", "\n5 3 -7 6\r", StatusCode::InvalidContent},
        // Each number is its whole word, and a finite one that its field can hold.
        {"\n5 3 7 6\r", "\n5 3 7 1e1\r", StatusCode::InvalidContent},
        {"\n5 3 7 6\r", "\n5 3 7 3e5\r", StatusCode::InvalidContent},
        {"\n5 3 7 6\r", "\n5 3 7 2.\r", StatusCode::InvalidContent},
        {"\n5 3 7 6\r", "\n5 3 7. 6\r", StatusCode::InvalidContent},
        {"27258", "27258x", StatusCode::InvalidContent},
        {" 285803639", " 285803639.5", StatusCode::InvalidContent},
        {"4735", "4735e0", StatusCode::InvalidContent},
        {"3207.25", "3207.25x", StatusCode::InvalidContent},
        {"3207.25", "inf", StatusCode::InvalidContent},
        {"3207.25", "-INFINITY", StatusCode::InvalidContent},
        {"3207.25", "nan", StatusCode::InvalidContent},
        {"3207.25", "1e999", StatusCode::InvalidContent},
        {"3207.25", "1e39", StatusCode::InvalidContent},
        {"2506.25", "2506.25e", StatusCode::InvalidContent},
        // Only a text's opening quote may touch the number before it.
        {"3302.25 2506.25", "3302.25\"2506.25", StatusCode::InvalidContent},
        {"29810 \"", "29810x\"", StatusCode::InvalidContent},
        {"29810 \"", "29810.\"", StatusCode::InvalidContent},
        {"4735 \"", "4735e0\"", StatusCode::InvalidContent},
        {"8821 \"", "8821'\"", StatusCode::InvalidContent},
        {"\"rbvtepnaysi\"", "rbvtepnaysi", StatusCode::InvalidContent},
        {"\"rbvtepnaysi\"", "\"rbv", StatusCode::InvalidContent},
        {"2506.25", "2506.25" + std::string(100'000, ' '), StatusCode::InvalidContent},
        {"#", "# ", StatusCode::InvalidContent},
        {"4735", "+4735", StatusCode::Success},
        {"27258", "65535", StatusCode::Success},
    };
    const auto filer = NewFiler(Name());
    for (const auto& [from, to, code] : cases) {
        EXPECT_TRUE(filer->Open(Edited(from, to).wstring(), DataFiler::ReadOnly));
        EXPECT_TRUE(Failed(*filer, code)) << to.substr(0, 40);
        filer->Close();
    }
    for (const std::size_t size : {GetParam().formatLine.size(), std::size_t{200}}) {
        WriteBytes(Scratch(), ReadBytes(SamplePath(Sample())).substr(0, size));
        filer->Open(Scratch().wstring(), DataFiler::ReadOnly);
        EXPECT_TRUE(Failed(*filer, StatusCode::ShortRead));
    }
}

TEST_P(TextHeader, ANumberMayTouchTheQuoteOfTheTextBehindIt) {
    const Path path = Edited("29810 \"", "29810\"");
    ReplaceText(path, "4735 \"", "4735\"");
    ReplaceText(path, "8821 \"", "8821\"");
    const auto filer = Open(Name(), path);
    ExpectSampleFields(*MeasurementOf(*filer).GetAttributes(), GetParam().sample + ".fields");
    EXPECT_TRUE(SameValues(ReadSurface(Name(), path), ReadSurface(Name(), SamplePath(Sample()))));
}

TEST_P(TextHeader, AFloatTooSmallForItsFieldReadsAsZero) {
    for (const char* text : {"1e-400", "-2.5e-330", "0x1p-1075", "1e-50"}) {
        SCOPED_TRACE(text);
        const auto filer = Open(Name(), Edited("1.5e-06", text));
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("attr.lateral_res", -1.0F), 0.0F);
    }
}

TEST_P(TextHeader, AStoredFileTakesNoChange) {
    const Path path = CopyOfSample(Sample());
    const auto filer = Open(Name(), path, DataFiler::ReadWrite);
    EXPECT_EQ(filer->CreateElement("Second", DataElementCategory::Acquisition), nullptr);
    EXPECT_TRUE(Failed(*filer, StatusCode::InvalidContent, "Supported configurations: One Measurement"));
    MeasurementOf(*filer).GetAttributes()->SetAttribute("Comment", "new");
    filer->Close();
    EXPECT_TRUE(Failed(*filer, StatusCode::NotSupported, "Cannot modify an existsing file"));
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath(Sample())));
}

TEST_P(TextHeader, OnlyARealChangeAfterTheWriteIsRefusedAtClose) {
    const DoubleMatrix2D surface = SampleSurface();
    for (const bool change : {false, true}) {
        const auto filer = Open(Name(), Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        if (change) element.GetAttributes()->SetAttribute("Comment", "late");
        filer->Close();
        EXPECT_TRUE(change ? Failed(*filer, StatusCode::NotSupported, "Cannot modify an existsing file")
                           : Succeeded(*filer));
        EXPECT_EQ(MeasurementOf(*Open(Name(), Scratch())).GetAttributes()->GetAttribute("Comment", std::string("?")),
                  "");
    }
}

TEST_P(TextHeader, ARefusedOrFailedWriteLeavesWhatAnElementWithoutDataLeaves) {
    const auto height = [](double meters) { return MakeSurface(sampleWindow, [=](int, int) { return meters; }); };
    DoubleMatrix2D inCounts = height(0);
    inCounts.GetZUnitManager().SetConverter(new CountsConverter);
    DoubleMatrix2D wavesOfNoLength = height(0);
    wavesOfNoLength.GetZUnitManager().SetConverter(new HeightConverter(Unit::Waves));
    DoubleMatrix2D notLateral = height(0);
    notLateral.GetXUnitManager().SetConverter(new LinearConverter);
    const std::pair<DoubleMatrix2D, int> cases[] = {
        {height(-INFINITY), StatusCode::WriteFailed},
        {height(1e305), StatusCode::WriteFailed},
        {SampleSurface(1e-9, 0, {0, 32768, 1, 1}), StatusCode::WriteFailed},
        {inCounts, StatusCode::UnsuitableConverter},
        {wavesOfNoLength, StatusCode::UnsuitableConverter},
        {notLateral, StatusCode::UnsuitableConverter},
    };
    const auto filer = Open(Name(), Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    for (const auto& [surface, code] : cases) {
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Failed(element, code));
        EXPECT_EQ(ReadBytes(Scratch()), "");
        EXPECT_EQ(element.GetAttributes()->GetAttribute("cn_width", -1), 0);
    }

    const DoubleMatrix2D sound = SampleSurface();
    {
        const DiskLimit roomForTheHeaderOnly(600);
        element.WriteMeasurement(&sound, noIntensity, nullptr);
    }
    EXPECT_TRUE(Failed(element, StatusCode::WriteFailed));
    EXPECT_EQ(ReadBytes(Scratch()), "");
    Close(*filer);
    const Path withoutData = Scratch("without data");
    {
        const auto other = Open(Name(), withoutData, DataFiler::Create);
        NewMeasurement(*other);
        Close(*other);
    }
    EXPECT_EQ(ReadBytes(Scratch()), ReadBytes(withoutData));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
