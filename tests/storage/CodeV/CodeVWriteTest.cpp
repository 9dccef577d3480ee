/*
 * Checks how surfaces are written as CodeV files, by exact bytes where the layout matters and by
 * reading back where precision does. The writer derives the grid size and scale from the surface,
 * scaling the largest height to a count of about 32766, and takes texts, type and no-data count
 * from the attributes. What could not be read back must be refused with the file left empty.
 * Attributes have to be set before WriteMeasurement, which an element accepts successfully only
 * once.
 */
#include <cmath>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;
using testing::EndsWith;

class CodeVWrite : public StorageTest {
protected:
    /// Writes a file with these attributes, and answers the status of the write.
    Status Write(const DoubleMatrix2D* surface, const std::map<std::string, PropertyValue>& attributes = {}) {
        // Each call creates the scratch file anew, so nothing of an earlier write is left in it.
        const auto filer = Open("CodeV", Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        PropertyBag bag;
        for (const auto& [name, value] : attributes) bag.SetValue(name, value);
        element.SetDataContext(nullptr, nullptr, &bag);
        // An intensity is handed over as well, although the expected bytes hold nothing of it: its
        // presence must not make the write fail.
        const IntMatrix2D intensity = SampleIntensity();
        element.WriteMeasurement(surface, &intensity, nullptr);
        // The status is copied before the close, so that it tells of the write alone.
        const Status status = element.GetStatus();
        Close(*filer);
        return status;
    }

    std::string Written(const DoubleMatrix2D& surface, const std::map<std::string, PropertyValue>& attributes = {}) {
        EXPECT_EQ(Write(&surface, attributes).GetCode(), 0);
        // The bytes are read after Write has closed the filer, when the file is complete.
        return ReadBytes(Scratch());
    }
};

TEST_F(CodeVWrite, AFileHasTheExpectedBytes) {
    // Halving these numbers gives the heights in waves. The largest, 16383, leads to a scale of
    // 32766 / 16383 = 2, which turns the heights back into these numbers. Halves round away from
    // zero, 0.5 to 1 and -0.5 to -1, while 0.49 becomes 0. NAN is stored as the no-data count.
    const double counts[3][4] = {{120, -45, 0, 32766}, {NAN, 0.5, -0.5, 0.49}, {204, -88, 77, 500}};
    DoubleMatrix2D surface = MakeSurface({3, 5, 4, 3}, [&](int row, int column) { return counts[row][column] / 2; });
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Waves, 0.6328 * 1e-6));
    // The size and scale among the attributes are overruled by those of the surface. Each comment
    // line gets its own mark, the blank one too, so that the text can be put together again.
    EXPECT_EQ(Written(surface, {{"Comment", L"one\n\ntwo"s}, {"sizeX", 9}, {"scale", 7.0}}),
              "!one\r\n!\r\n!two\r\n"
              "KestovanX\r\n"
              "GRD 4 3 SUR WVL 0.6328 SSZ 2.000000 NDA -32768\r\n"
              "     120     -45       0   32766  -32768       1      -1       0     204     -88\r\n"
              "      77     500");
    // Ten counts fill a line, which then gets its line end; the two counts left over above got
    // none. A surface of zeros has no largest height to scale by and takes a scale of 1.
    EXPECT_EQ(Written(RowInWaves(std::vector(10, 0.0)), {{"Title", "Mirror"s}, {"CodeV Type", 0}}),
              "!\r\nMirror\r\nGRD 10 1 WFR WVL 0.5 SSZ 1.000000 NDA -32768\r\n"
              "       0       0       0       0       0       0       0       0       0       0\r\n");
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(CodeVWrite, TheScaleAndTheNoDataCountSuitTheSurface) {
    // For {-2, 5} the scale is 32766 / 5 = 6553.2, and -2 becomes -13106. For -1e9 the quotient
    // 0.000032766 is cut to 0.000032, since rounding up would give a count of 33000. A no-data
    // count that fills its column of 8 still gets a blank before it. If a height rounds to the
    // no-data count, as 1e-6 does to 0, -32768 is used instead, which no scaled height reaches.
    const struct {
        std::vector<double> waves;
        std::int64_t noData;
        const char* ending;
    } cases[] = {
        {{-2, 5}, -32768, "SSZ 6553.200000 NDA -32768\r\n  -13106   32766"},
        {{-5, 2}, -32768, "SSZ 6553.200000 NDA -32768\r\n  -32766   13106"},
        {{NAN, NAN}, -32768, "SSZ 1.000000 NDA -32768\r\n  -32768  -32768"},
        {{-1e9, 0}, -32768, "SSZ 0.000032 NDA -32768\r\n  -32000       0"},
        {{1, NAN, NAN}, 99999999, "NDA 99999999\r\n   32766 99999999 99999999"},
        {{1, NAN}, INT64_MIN, "\r\n   32766 -9223372036854775808"},
        {{1, NAN, 0.5}, 0, "NDA 0\r\n   32766       0   16383"},
        {{1, NAN, 1e-6}, 0, "NDA -32768\r\n   32766  -32768       0"},
    };
    for (const auto& [waves, noData, ending] : cases)
        EXPECT_THAT(Written(RowInWaves(waves), {{"noData", noData}}), EndsWith(ending));
}

TEST_F(CodeVWrite, HeightsComeBackWithinHalfAStepThoughTheHeaderRoundsItsNumbers) {
    for (const double peak : {1e-290, 1e-12, 3.3e-6, 7.7, 1234.5}) {
        // The first point is cos(0) = 1, so the peak itself occurs in the surface and sets the
        // scale.
        const auto height = [&](int row, int column) { return peak * std::cos(row * 300 + column); };
        DoubleMatrix2D surface = MakeSurface({0, 0, 300, 200}, height);
        // The header states this wavelength as 1 micrometer. The difference of about 5e-6, taken
        // over 32766 counts, would shift the largest heights by 0.16 of a step, so the counts must
        // be computed with the rounded wavelength to stay within half a step.
        surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Meters, 1.000004999e-6));
        WriteSurface("CodeV", Scratch(), surface);

        const auto filer = Open("CodeV", Scratch());
        const double step = 1e-6 / MeasurementOf(*filer).GetAttributes()->GetAttribute("scale", 0.0);
        // The bound is 30000 and not 32766 because a small scale loses digits. A peak of 1234.5
        // meters gives 0.000026 instead of 0.0000265, so its largest count is only about 32097.
        EXPECT_LT(step, peak / 30000);
        EXPECT_TRUE(SameValues(ReadSurface("CodeV", Scratch()), surface, 0.50001 * step)) << peak;
    }
}

TEST_F(CodeVWrite, TextsOfAnyLengthAndAWideGridReadBack) {
    // The text begins with the comment mark and ends with a line break. Both must survive, which
    // needs a mark of its own on each line, even on the empty last one.
    const std::string comment = "!" + std::string(100000, 'c') + "\n";
    const std::string title(70000, 't');
    Written(RowInWaves(std::vector(40000, 1.0)), {{"comment", comment}, {"title", title}});

    const auto filer = Open("CodeV", Scratch());
    DataAttributes& attributes = *MeasurementOf(*filer).GetAttributes();
    EXPECT_EQ(attributes.GetAttribute("comment", ""s), comment);
    EXPECT_EQ(attributes.GetAttribute("title", ""s), title);
    const std::unique_ptr<UnitNumber> width(attributes.GetUnitNumber("Camera Width"));
    const std::unique_ptr<UnitNumber> height(attributes.GetUnitNumber("Camera Height"));
    EXPECT_EQ(width->GetValue(Unit::Pixels), 40000);
    EXPECT_EQ(height->GetValue(Unit::Pixels), 1);
}

TEST_F(CodeVWrite, WhatCouldNotBeReadBackIsRefusedAndLeavesNothing) {
    const auto expectRefusal = [&](const Status& status, int code, const char* message) {
        EXPECT_EQ(status.GetCode(), code) << message;
        EXPECT_THAT(status.GetMessage(), testing::HasSubstr(message));
        // An empty file shows that the refusal came before anything was left on disk.
        EXPECT_EQ(ReadBytes(Scratch()), "") << message;
    };
    const DoubleMatrix2D sound = RowInWaves({1});
    // The first title would read back as a comment line. The other two contain line ends, so their
    // rest would be taken for the parameter line or leave an empty one.
    for (const std::string title : {"!title", "one\ntwo", "one\r"})
        expectRefusal(Write(&sound, {{"Title", title}}), 39, "title");
    // Comment lines are joined by a single line feed when read, so a carriage return in the text
    // would be lost.
    expectRefusal(Write(&sound, {{"Comment", "one\r\ntwo"s}}), 39, "comment");
    for (const int type : {-1, 3}) expectRefusal(Write(&sound, {{"type", type}}), 39, "data type");
    // A header without its grid could not be read back, so an element that never gets one leaves nothing.
    expectRefusal(Write(nullptr, {{"Title", "alone"s}}), 27, "Surface data must exist");

    const auto write = [&](const DoubleMatrix2D& surface) { return Write(&surface); };
    expectRefusal(write(RowInWaves({})), 39, "empty surface");
    expectRefusal(write(RowInWaves({1, -INFINITY})), 39, "No scale fits");
    // A height of 1e12 waves needs a scale of about 3.3e-8, which is 0 with the six decimals that
    // the header gives it.
    expectRefusal(write(RowInWaves({1e12})), 39, "No scale fits");
    // No scale that the header can state reaches these, and all would be stored as zeros.
    expectRefusal(write(RowInWaves({1e-305, -5e-306})), 39, "No scale fits a height of 1e-305 waves");
    expectRefusal(write(RowInWaves({1}, 0.0)), 20, "The wavelength is not valid on the source data");
    expectRefusal(write(RowInWaves({1}, INFINITY)), 20, "The wavelength is not valid on the source data");
    expectRefusal(write(DoubleMatrix2D(0, 0, 1, 1)), 20, "Waves unit is not supported on source data");
    // The heights are sound here; only the converter of the Y axis is exchanged, and this alone
    // must stop the write.
    DoubleMatrix2D unsuitable = RowInWaves({1});
    unsuitable.GetYUnitManager().SetConverter(new LinearConverter);
    expectRefusal(write(unsuitable), 20, "");
}

TEST_F(CodeVWrite, AFileTakesOneMeasurementOnceAndShowsItAtOnce) {
    // An empty file that already exists can be opened for reading and writing and filled like a
    // new one.
    WriteBytes(Scratch(), "");
    const auto filer = Open("CodeV", Scratch(), DataFiler::ReadWrite);
    EXPECT_EQ(filer->CreateElement("Series", DataElementCategory::Sequence), nullptr);
    EXPECT_TRUE(Failed(*filer, StatusCode::InvalidContent, "Supported configurations: One Measurement"));
    MeasurementElement& element = NewMeasurement(*filer);
    const DoubleMatrix2D surface = RowInWaves({-2, 1});
    {
        // The complete file has 79 bytes, a header of 63 and two counts of 8, so a limit of 70
        // strikes among the counts. The limit lasts until the end of the block.
        const DiskLimit full(70);
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Failed(element, StatusCode::WriteFailed));
    }
    // The failed attempt must not count as the one permitted write, so the same element takes the
    // surface now that the limit is gone.
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    ASSERT_TRUE(Succeeded(element));
    EXPECT_EQ(element.GetAttributes()->GetAttribute("internalScale", 0.0), 16383);
    EXPECT_EQ(element.GetSurfaceDataSize(), 16U);
    DoubleMatrix2D read;
    // The filer is still open for writing, and the surface must be readable without opening the
    // file again. The first height is -2 waves of 0.5 micrometers, or -1e-6 meters.
    element.ReadSurface(read, nullptr);
    EXPECT_DOUBLE_EQ(read[0][0], -1e-6);

    element.WriteMeasurement(&surface, noIntensity, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::ItemPresent));
    Close(*filer);
    EXPECT_THAT(ReadBytes(Scratch()), EndsWith("NDA -32768\r\n  -32766   16383"));
}

TEST_F(CodeVWrite, TheNoDataCountTakesNoNumberWithoutAnIntegerValue) {
    const auto filer = Open("CodeV", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    DataAttributes& header = *element.GetAttributes();
    // This value fits the field and differs from the default, so each refusal below can be seen to
    // have left it alone.
    header.SetAttribute("noData", std::int64_t{-99999});
    const auto bagOf = [](double value) {
        PropertyBag bag;
        bag.SetValue("noData", value);
        return bag;
    };
    // The routes differ in the type that carries the number and in whether it comes singly or in a
    // bag. Each has to meet the same check.
    const std::vector<std::pair<const char*, std::function<void(double)>>> routes = {
        {"double", [&](double value) { header.SetAttribute("noData", value); }},
        {"float", [&](double value) { header.SetAttribute("noData", static_cast<float>(value)); }},
        {"bag", [&](double value) { header.SetAttribute("", bagOf(value)); }},
    };
    for (const double value : {double{NAN}, double{INFINITY}, double{-INFINITY}, 1e300}) {
        for (const auto& [route, set] : routes) {
            set(value);
            EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field noData"))
                << route << " " << value;
            EXPECT_EQ(header.GetAttribute("noData", std::int64_t{0}), -99999) << route << " " << value;
        }
        const PropertyBag bag = bagOf(value);
        // Attributes handed over through the element are a further route, and there the refusal
        // appears in the element's status, not the header's.
        element.SetDataContext(nullptr, nullptr, &bag);
        EXPECT_TRUE(Failed(element, StatusCode::WriteFailed)) << value;
        EXPECT_EQ(header.GetAttribute("noData", std::int64_t{0}), -99999) << value;

        // A double field holds a finite value, but an integer getter has none to give; the header's text has no way
        // to write the others.
        header.SetAttribute("scale", value);
        if (!std::isfinite(value)) {
            EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field scale")) << value;
            continue;
        }
        // The getter answers the caller's default, 5 here and 6 below, and reports the wrong type
        // in the status. The default alone could not be told from a stored value.
        EXPECT_EQ(header.GetAttribute("scale", std::int64_t{5}), 5) << value;
        EXPECT_TRUE(Failed(header, StatusCode::WrongDataType, "scale holds ")) << value;
        EXPECT_EQ(header.GetAttribute("scale", std::uint8_t{6}), 6) << value;
        EXPECT_TRUE(Failed(header, StatusCode::WrongDataType)) << value;
    }
    // The loop leaves 1e300 as the scale, so a plain value is put back before the write.
    header.SetAttribute("scale", 1.0);
    // A number with a fraction is taken and cut toward zero, hence -12345 in the file.
    header.SetAttribute("noData", -12345.9F);
    EXPECT_TRUE(Succeeded(header));
    // The temporary surface lives until the end of this statement, so the pointer holds for the
    // call but must not be kept beyond it.
    element.WriteMeasurement(std::make_unique<DoubleMatrix2D>(RowInWaves({1, NAN})).get(), noIntensity, nullptr);
    Close(*filer);
    EXPECT_THAT(ReadBytes(Scratch()), EndsWith("NDA -12345\r\n   32766  -12345"));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
