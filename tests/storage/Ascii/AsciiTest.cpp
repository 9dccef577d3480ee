#include <cmath>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::HasSubstr;

constexpr double step = sampleFringe / 32768;
/// The header holds the wavelength as a float.
constexpr double floatError = 5000 * step * 1e-7;

class Ascii : public StorageTest {
protected:
    static std::string BlocksIn(const Path& path) {
        const std::string bytes = ReadBytes(path);
        return bytes.substr(bytes.find("#\r\n") + 3);
    }

    /// Writes a whole file and answers what follows its header.
    template <class Intensity>
    std::string Written(const DoubleMatrix2D* surface, const Intensity* intensity) const {
        const auto filer = Open("Ascii", Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        element.WriteMeasurement(surface, intensity, nullptr);
        EXPECT_TRUE(Succeeded(element));
        Close(*filer);
        return BlocksIn(Scratch());
    }
};

TEST_F(Ascii, FormatOneHasNoZoomLine) {
    const auto filer = Open("Ascii", SamplePath("ascii-1.txt"));
    MeasurementElement& element = MeasurementOf(*filer);
    ExpectSampleFields(*element.GetAttributes(), "ascii-1.fields");
    EXPECT_FALSE(element.HasIntensityData() || element.HasFrameBufferData());
    EXPECT_TRUE(SameValues(ReadSurface("Ascii", SamplePath("ascii-1.txt")), SampleSurface(step), floatError));
    std::array<std::uint32_t, 3> version{};
    filer->GetVersion(version.data());
    EXPECT_THAT(version, testing::ElementsAre(2, 0, 0));

    const Path path = CopyOfSample("ascii-1.txt");
    ReplaceText(path, "Format 1", "Format 2");
    filer->Open(path.wstring(), DataFiler::ReadOnly);
    EXPECT_TRUE(Failed(*filer, StatusCode::InvalidContent, "attr.zoom_descr"));
}

TEST_F(Ascii, EveryItemReadsWholeAndInWindows) {
    const auto filer = Open("Ascii", SamplePath("ascii-2-frames.txt"));
    MeasurementElement& element = MeasurementOf(*filer);
    for (const Window2D& window : {sampleWindow, Window2D(4, 6, 3, 2), Window2D(0, 9, 99, 5), Window2D(8, 0, 7, 9)}) {
        DoubleMatrix2D surface;
        element.ReadSurface(surface, &window);
        EXPECT_TRUE(SameValues(surface, SampleSurface(step), floatError, &window));
        IntMatrix2D intensity;
        element.ReadIntensity(intensity, &window);
        EXPECT_TRUE(SameValues(intensity, SampleIntensity(12), &window));
        for (const int bits : {12, 16}) {
            FrameBuffer frames;
            element.ReadFrameBuffer("FrameBuffer", frames, static_cast<ElementRes>(bits), &window);
            EXPECT_TRUE(SameFrames(frames, SampleFrames(bits), &window));
            EXPECT_EQ(frames.GetScanDirection(), ScanDirection::TopDown);
        }
    }
}

TEST_F(Ascii, ACopyInMetresHasTheSameBlocks) {
    const Path sample = SamplePath("ascii-2-frames.txt");
    const DoubleMatrix2D surface = ReadSurface("Ascii", sample);
    const FrameBuffer frames = SampleFrames(12);
    EXPECT_EQ(Written(&surface, &frames), BlocksIn(sample));
    EXPECT_THAT(ReadBytes(Scratch()), HasSubstr("\r\n5 3 7 6 3 4095\r\n5 3 7 6\r\n"));
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(Ascii, CopiesLoseNoCount) {
    for (const double wavelength : {4.05e-7, 5.32e-7, 6.328e-7, 1.064e-6}) {
        DoubleMatrix2D surface =
            MakeSurface({0, 0, 100, 100}, [](int row, int column) { return 1e-5 * std::sin(row * 100 + column); });
        surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Meters, wavelength, 0.5, 1.1));
        const std::string blocks = Written(&surface, noIntensity);
        surface = ReadSurface("Ascii", Scratch());
        EXPECT_TRUE(Written(&surface, noIntensity) == blocks) << wavelength;
    }
}

TEST_F(Ascii, ValuesAreCutTowardZeroAndHolesGetTheirCodes) {
    // In counts, at a wavelength that keeps its value in the header.
    DoubleMatrix2D surface(1, 2, 4, 1);
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Fringes, 0.25));
    std::ranges::copy(std::array<double, 4>{2.9 / 32768, -2.9 / 32768, NAN, 1.0}, surface[0]);
    IntMatrix2D intensity(3, 4, 3, 1);
    std::ranges::copy(std::array{40000, intensity.NoData(), 0}, intensity[0]);
    EXPECT_EQ(Written(&surface, &intensity), "40000 65535 0 \r\n#\r\n2 -2 2147483640 32768 \r\n#\r\n");
    EXPECT_THAT(ReadBytes(Scratch()), HasSubstr("\r\n4 3 3 1 1 -2\r\n"));

    IntMatrix2D read;
    MeasurementOf(*Open("Ascii", Scratch())).ReadIntensity(read, nullptr);
    EXPECT_TRUE(SameValues(read, intensity));
}

TEST_F(Ascii, HeightsReadBackWithinACountAlthoughTheHeaderKeepsSixDigits) {
    const double wavelength = 6.3281649e-7, scaleFactor = 0.10000049, obliquity = 1.0000049;
    const double count = wavelength * scaleFactor * obliquity / 32768;
    DoubleMatrix2D surface = SampleSurface(4e5 * count);
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Meters, wavelength, scaleFactor, obliquity));
    WriteSurface("Ascii", Scratch(), surface);
    EXPECT_THAT(ReadBytes(Scratch()), HasSubstr("\r\n0 0.1 6.32816e-07 0 1 0 "));
    EXPECT_TRUE(SameValues(ReadSurface("Ascii", Scratch()), surface, count));
}

TEST_F(Ascii, AClosingLineAlwaysStandsAlone) {
    const FrameBuffer twoHalfLines = SampleFrames(8, 2, {0, 0, 5, 1});
    EXPECT_EQ(Written(nullptr, &twoHalfLines), "0 1 2 3 4 50 51 52 53 54 \r\n#\r\n#\r\n");

    const DoubleMatrix2D noCells(0, 0, 0, 3);
    const IntMatrix2D noPixels(0, 0, 3, 0);
    EXPECT_EQ(Written(&noCells, &noPixels), "#\r\n#\r\n");
    const auto filer = Open("Ascii", Scratch());
    EXPECT_FALSE(MeasurementOf(*filer).HasSurfaceData() || MeasurementOf(*filer).HasIntensityData());
}

TEST_F(Ascii, ValuesBehindTheLastClosingLineAreDamage) {
    const struct {
        const char* sample;
        const char* from;  // Nothing to append `to`.
        const char* to;
        int code;
    } cases[] = {
        {"ascii-1.txt", "#\r\n-500", "#\r\n#\r\n-500", StatusCode::ReadFailed},
        {"ascii-1.txt", "\r\n4315 4278 \r\n", "\r\n#\r\n4315 4278 \r\n", StatusCode::ReadFailed},
        {"ascii-1.txt", nullptr, "4315 4278\r\n", StatusCode::ReadFailed},
        {"ascii-1.txt", nullptr, "x", StatusCode::ReadFailed},
        {"ascii-2-frames.txt", nullptr, "#\r\n", StatusCode::ReadFailed},
        {"ascii-1.txt", nullptr, " \t\r\n\n", 0},
        {"ascii-2-frames.txt", nullptr, "\r\n", 0},
    };
    for (const auto& [sample, from, to, code] : cases) {
        SCOPED_TRACE(std::string(sample) + to);
        const Path path = CopyOfSample(sample);
        if (from != nullptr) {
            ReplaceText(path, from, to);
        } else {
            WriteBytes(path, ReadBytes(path) + to);
        }
        const auto filer = Open("Ascii", path);
        EXPECT_TRUE(Succeeded(*filer));
        MeasurementElement& element = MeasurementOf(*filer);
        EXPECT_TRUE(element.HasSurfaceData());
        const auto expect = [&] {
            return code == 0 ? Succeeded(element) : Failed(element, code, "There was more data than expected");
        };
        for (const Window2D* window : {static_cast<const Window2D*>(nullptr), &sampleWindow}) {
            DoubleMatrix2D surface;
            element.ReadSurface(surface, window);
            EXPECT_TRUE(expect());
            if (!element.HasIntensityData()) continue;
            IntMatrix2D intensity;
            element.ReadIntensity(intensity, window);
            EXPECT_TRUE(expect());
        }
        Close(*filer);
    }
}

TEST_F(Ascii, ABlockThatHoldsValuesWhichItsHeaderDoesNotGiveIsDamaged) {
    const struct {
        const char *from, *to;
        int surface, intensity;
    } cases[] = {
        {"\n5 3 7 6 3 4095\r", "\n5 3 7 6 0 4095\r", 0, StatusCode::ReadFailed},
        {"\n5 3 7 6 3 4095\r", "\n5 3 0 6 3 4095\r", 0, StatusCode::ReadFailed},
        {"\n5 3 7 6\r", "\n0 0 0 0\r", StatusCode::ReadFailed, 0},
        {"\n5 3 7 6\r", "\n5 3 7 0\r", StatusCode::ReadFailed, 0},
    };
    const auto expect = [](MeasurementElement& element, int code) {
        return code == 0 ? Succeeded(element) : Failed(element, code, "There was more data than expected");
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.to);
        const Path path = CopyOfSample("ascii-2-frames.txt");
        ReplaceText(path, damage.from, damage.to);
        const auto filer = Open("Ascii", path);
        EXPECT_TRUE(Succeeded(*filer));
        MeasurementElement& element = MeasurementOf(*filer);
        EXPECT_TRUE(element.HasSurfaceData() && element.HasIntensityData() && element.HasFrameBufferData());
        for (const Window2D* window : {static_cast<const Window2D*>(nullptr), &sampleWindow}) {
            DoubleMatrix2D surface;
            element.ReadSurface(surface, window);
            EXPECT_TRUE(expect(element, damage.surface));
            element.ReadDoubleMatrix("surface", surface, window);
            EXPECT_TRUE(expect(element, damage.surface));
            IntMatrix2D intensity;
            element.ReadIntensity(intensity, window);
            EXPECT_TRUE(expect(element, damage.intensity));
            FrameBuffer frames;
            element.ReadFrameBuffer("FrameBuffer", frames, ElementRes::Resolution16, window);
            EXPECT_TRUE(expect(element, damage.intensity));
        }
    }

    // A block that holds nothing, or nothing but white space, leaves its item absent.
    const IntMatrix2D intensity = SampleIntensity();
    Written(nullptr, &intensity);
    const std::string noPhases = ReadBytes(Scratch());
    for (const std::string blank : {"", " \r\n\t\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(blank));
        // The sample's header gives no frame.
        const Path path = CopyOfSample("ascii-1.txt");
        ReplaceText(path, "#\r\n#\r\n", "#\r\n" + blank + "#\r\n");
        auto filer = Open("Ascii", path);
        EXPECT_TRUE(Succeeded(*filer));
        EXPECT_TRUE(MeasurementOf(*filer).HasSurfaceData());
        EXPECT_FALSE(MeasurementOf(*filer).HasIntensityData() || MeasurementOf(*filer).HasFrameBufferData());

        WriteBytes(Scratch(), noPhases);
        ReplaceText(Scratch(), "\r\n#\r\n#\r\n", "\r\n#\r\n" + blank + "#\r\n");
        filer = Open("Ascii", Scratch());
        EXPECT_TRUE(Succeeded(*filer));
        EXPECT_TRUE(MeasurementOf(*filer).HasIntensityData());
        EXPECT_FALSE(MeasurementOf(*filer).HasSurfaceData());
    }
}

TEST_F(Ascii, AnIntensityOfMinusZeroIsZero) {
    const Path path = CopyOfSample("ascii-2-frames.txt");
    ReplaceText(path, "#\r\n0 16 32 ", "#\r\n-0 16 32 ");
    const auto filer = Open("Ascii", path);
    MeasurementElement& element = MeasurementOf(*filer);
    // Read and passed over.
    for (const Window2D& window : {sampleWindow, Window2D(4, 6, 3, 2)}) {
        IntMatrix2D intensity;
        element.ReadIntensity(intensity, &window);
        EXPECT_TRUE(Succeeded(element));
        EXPECT_TRUE(SameValues(intensity, SampleIntensity(12), &window));
        FrameBuffer frames;
        element.ReadFrameBuffer("FrameBuffer", frames, ElementRes::Resolution12, &window);
        EXPECT_TRUE(Succeeded(element));
        EXPECT_TRUE(SameFrames(frames, SampleFrames(12), &window));
    }
}

TEST_F(Ascii, AnElementWithoutDataLeavesNothing) {
    const auto filer = Open("Ascii", Scratch(), DataFiler::Create);
    NewMeasurement(*filer).GetAttributes()->SetAttribute("Comment", "alone");
    Close(*filer);
    EXPECT_EQ(ReadBytes(Scratch()), "");
}

TEST_F(Ascii, FramesKeepTheirSaturatedPixelsAndTheirDepth) {
    for (const int bits : {8, 10, 16}) {
        FrameBuffer written = SampleFrames(bits, 2, {0, 0, 1, 1});
        written.GetFrame<std::uint8_t>(1, written).SetAll(255);
        written.GetFrame<std::uint16_t>(1, written).SetAll(static_cast<std::uint16_t>(written.GetMaxValue()));
        EXPECT_EQ(Written(nullptr, &written), "0 65535 \r\n#\r\n#\r\n");
        // No eight bits hold this one.
        if (bits == 8) ReplaceText(Scratch(), "65535", "256");

        const auto filer = Open("Ascii", Scratch());
        FrameBuffer read;
        MeasurementOf(*filer).ReadFrameBuffer(read, nullptr);
        EXPECT_TRUE(SameFrames(read, written));
        MetaDataNode* fact = filer->GetMetaDataRoot();
        for (const char* const link : {"Measurement", "FrameBuffer", "Memory Data Size"})
            fact = fact->GetLink(link)->GetTargetNode();
        EXPECT_EQ(fact->GetName(), bits == 8 ? "2" : "4");
    }
}

TEST_F(Ascii, TheBlocksPlacesAreAttributes) {
    const auto places = [](MeasurementElement& element) {
        std::vector<std::uint64_t> values;
        for (const char* const name : {"_IntensityOffset", "_IntensitySize", "_PhaseOffset", "_PhaseSize"})
            values.push_back(element.GetAttributes()->GetAttribute(name, std::uint64_t{99}));
        return values;
    };
    const DoubleMatrix2D surface = MakeSurface({0, 0, 5, 5}, [](int, int) { return 0.0; });
    const auto filer = Open("Ascii", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    const std::size_t start = ReadBytes(Scratch()).find('#') + 3;
    EXPECT_THAT(places(element), testing::ElementsAre(start, 0, start + 3, 54));
    Close(*filer);
    // The scan counts the end of a last line that is not full.
    EXPECT_THAT(places(MeasurementOf(*Open("Ascii", Scratch()))), testing::ElementsAre(start, 0, start + 3, 56));
}

TEST_F(Ascii, ADamagedBlockFailsItsRead) {
    constexpr int shortRead = StatusCode::ShortRead, readFailed = StatusCode::ReadFailed;
    const struct {
        const char *from, *to;
        int atOpen, surface, frames, intensity;
    } cases[] = {
        {"4315 4278 \r\n#", "4315 4278 \r\n# ", shortRead, StatusCode::NoSuchItem, StatusCode::NoSuchItem,
         StatusCode::NoSuchItem},
        {"4315 4278", "4315", 0, readFailed, 0, 0},
        {"-537", "abc", 0, readFailed, 0, 0},
        {"-537", "-5.37", 0, readFailed, 0, 0},
        {"-537", "2147483648", 0, readFailed, 0, 0},
        // The first frame is the intensity.
        {"#\r\n0 16 ", "#\r\n-1 16 ", 0, 0, readFailed, readFailed},
        {"#\r\n0 16 ", "#\r\n65536 16 ", 0, 0, readFailed, readFailed},
        {"#\r\n0 16 ", "#\r\n0x1 16 ", 0, 0, readFailed, readFailed},
        // The intensity's read only counts the other frames' values; it does not deliver them.
        {"2480 2496", "2480 65536", 0, 0, readFailed, 0},
        {"2480 2496", "2480 abc", 0, 0, readFailed, 0},
        {"2480 2496", "2480", 0, 0, readFailed, readFailed},
        {"2480 2496", "2480+2496", 0, 0, 0, 0},
        {"2480 2496", "2480-0", 0, 0, 0, 0},
        // A block holds what the header says, and no more.
        {"2480 2496", "2480 2496 7", 0, 0, readFailed, readFailed},
        {"2480 2496", "2480 2496+7", 0, 0, readFailed, readFailed},
        {"4315 4278", "4315 4278 4241", 0, readFailed, 0, 0},
        {"\n5 3 7 6\r", "\n5 3 7 5\r", 0, readFailed, 0, 0},
        {"5 3 7 6 3 4095", "5 3 7 6 2 4095", 0, 0, readFailed, readFailed},
        {"5 3 7 6 3 4095", "5 3 7 6 4 4095", 0, 0, readFailed, readFailed},
        {"2496 \r\n#\r\n", "2496 \t\r\n \r\n#\r\n", 0, 0, 0, 0},
        {"4278 \r\n", "4278 \r\n\f\r\n", 0, 0, 0, 0},
        {"5 3 7 6 3 4095\r\n5 3 7 6", "5 3 32767 32767 32767 4095\r\n5 3 32767 32767", 0, shortRead, shortRead,
         shortRead},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.to);
        const Path path = CopyOfSample("ascii-2-frames.txt");
        ReplaceText(path, damage.from, damage.to);
        const auto filer = NewFiler("Ascii");
        filer->Open(path.wstring(), DataFiler::ReadOnly);
        EXPECT_TRUE(Failed(*filer, damage.atOpen));
        MeasurementElement& element = MeasurementOf(*filer);
        DoubleMatrix2D surface;
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(Failed(element, damage.surface));
        FrameBuffer frames;
        element.ReadFrameBuffer(frames, nullptr);
        EXPECT_TRUE(Failed(element, damage.frames));
        IntMatrix2D intensity;
        element.ReadIntensity(intensity, nullptr);
        EXPECT_TRUE(Failed(element, damage.intensity));
    }
}

TEST_F(Ascii, TheOtherFramesAreCountedToTheBlocksEnd) {
    // Several buffers of text.
    const FrameBuffer written = SampleFrames(16, 3, {0, 0, 300, 100});
    Written(nullptr, &written);
    const std::string bytes = ReadBytes(Scratch());
    const std::size_t end = bytes.rfind("\r\n#\r\n#\r\n");
    const std::size_t lastValue = bytes.rfind(' ', end - 2) + 1;
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {bytes, 0},
        {bytes.substr(0, end) + " 7" + bytes.substr(end), StatusCode::ReadFailed},
        {bytes.substr(0, lastValue) + bytes.substr(end), StatusCode::ReadFailed},
    };
    for (const auto& [text, code] : cases) {
        WriteBytes(Scratch(), text);
        const auto filer = Open("Ascii", Scratch());
        IntMatrix2D intensity;
        MeasurementOf(*filer).ReadIntensity(intensity, nullptr);
        EXPECT_TRUE(Failed(MeasurementOf(*filer), code));
        const IntMatrix2D first = MakeIntMatrix(
            written, [&](int row, int column) { return written.GetFrame<std::uint16_t>(0, written)[row][column]; });
        if (code == 0) {
            EXPECT_TRUE(SameValues(intensity, first));
        }
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
