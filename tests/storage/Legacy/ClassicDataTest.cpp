/*
 * Tests the "Legacy" format, a big-endian binary header followed by intensities and then heights
 * as counts, against samples and against exact bytes. Tests open a file through a filer, read or
 * write its measurement and compare matrices, frames, attributes and status codes. Several change
 * single header fields in a copy of a sample by their offset, so the offsets here and in the test
 * of the written bytes describe the same layout. A file must be closed before its bytes or a
 * second filer can show what was written.
 */
#include <climits>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;
using ClassicData = StorageTest;

// The height of one count in a file with 32768 counts to a fringe.
constexpr double step = sampleFringe / 32768;
/// The header holds the wavelength as a float.
constexpr double floatError = 5000 * step * 1e-7;

TEST_F(ClassicData, TheSamplesReadWithEveryFieldAndValue) {
    const struct {
        std::string name;
        double countsPerFringe;
        int bits, frames;
    } samples[] = {{"classic-1", 32768, 8, 1}, {"classic-2-sequence", 131072, 0, 0}, {"classic-3-frames", 4096, 12, 3}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        const auto filer = Open("Legacy", SamplePath(sample.name + ".bin"));
        MeasurementElement& element = MeasurementOf(*filer);
        ExpectSampleFields(*element.GetAttributes(), sample.name + ".fields");

        DoubleMatrix2D surface;
        element.ReadSurface(surface, nullptr);
        // The coarsest sample has 4096 counts to a fringe, so its count is 32768 / 4096 = 8 steps
        // high, and the error from the float wavelength grows by the same factor.
        EXPECT_TRUE(SameValues(surface, SampleSurface(sampleFringe / sample.countsPerFringe), 8 * floatError));
        ASSERT_EQ(element.HasIntensityData(), sample.frames > 0);
        if (sample.frames == 0) continue;

        IntMatrix2D intensity;
        element.ReadIntensity(intensity, nullptr);
        EXPECT_TRUE(SameValues(intensity, SampleIntensity(sample.bits)));
        FrameBuffer frames;
        element.ReadFrameBuffer(frames, nullptr);
        EXPECT_TRUE(SameFrames(frames, SampleFrames(sample.bits, sample.frames)));
    }
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

// The bytes at offset 4 are the format, two bytes long, and the header size, four bytes long. Here
// 00 00 10 00 is 4096 and 00 00 03 42 is 834. The attribute repeats the false claim, while the
// surface is still read from the right place.
TEST_F(ClassicData, TheHeaderSizeComesFromTheMagicNumberAlone) {
    // Each sample claims the other's format and size.
    for (const auto& [sample, claimedFormat, claimedSize] :
         {std::tuple("classic-1.bin", "\x00\x03"s, "\x00\x00\x10\x00"s),
          {"classic-3-frames.bin", "\x00\x01"s, "\x00\x00\x03\x42"s}}) {
        SCOPED_TRACE(sample);
        const Path path = CopyOfSample(sample);
        Corrupt(path, 4, claimedFormat + claimedSize);
        EXPECT_TRUE(SameValues(ReadSurface("Legacy", path), ReadSurface("Legacy", SamplePath(sample))));
        const auto filer = Open("Legacy", path);
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("header_size", 0),
                  claimedSize[2] == '\x10' ? 4096 : 834);
    }
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(ClassicData, EveryWindowReadsExactlyAtEveryResolution) {
    for (const int stored : {8, 12}) {
        const auto filer = Open("Legacy", SamplePath(stored == 8 ? "classic-1.bin" : "classic-3-frames.bin"));
        MeasurementElement& element = MeasurementOf(*filer);
        DoubleMatrix2D whole;
        element.ReadSurface(whole, nullptr);
        IntMatrix2D wholeIntensity;
        element.ReadIntensity(wholeIntensity, nullptr);
        // Nine successive corners share corner / 9, and among them corner % 8 takes all its eight
        // values. The first origin thus runs through 2 to 8 and, for each of these, the second
        // through 4 to 11. For example, corner 10 gives 3 and 6.
        for (int corner = 0; corner < 8 * 9; ++corner) {
            // With INT_MAX the origin plus the size does not fit an int, so the window has to be
            // cut to the stored data without forming that sum.
            for (const int size : {2, 3, 5, INT_MAX}) {
                const Window2D window(2 + corner / 9 % 7, 4 + corner % 8, size, size);
                SCOPED_TRACE(testing::PrintToString(window));
                DoubleMatrix2D part;
                element.ReadSurface(part, &window);
                ASSERT_TRUE(SameValues(part, whole, 0.0, &window));
                IntMatrix2D intensity;
                element.ReadIntensity(intensity, &window);
                ASSERT_TRUE(SameValues(intensity, wholeIntensity, &window));
                // The request can only raise the resolution: a 12-bit file asked for 8 bits still
                // gives 12, an 8-bit file asked for 10 gives 10.
                for (const int requested : {8, 10, 12, 14, 16}) {
                    FrameBuffer frames;
                    element.ReadFrameBuffer("FrameBuffer", frames, static_cast<ElementRes>(requested), &window);
                    ASSERT_TRUE(
                        SameFrames(frames, SampleFrames(std::max(stored, requested), stored == 8 ? 1 : 3), &window));
                }
            }
        }
        // The origin 9 is one past the last one tried above, 2 + 6 = 8. Such a window is an error,
        // not an empty result.
        const Window2D outside(9, 5, 7, 6);
        element.ReadSurface(whole, &outside);
        EXPECT_TRUE(Failed(element, StatusCode::NoLayout));
    }
}

TEST_F(ClassicData, AWrittenFileHasTheExpectedBytes) {
    // In counts, at the wavelength that a float holds exactly.
    DoubleMatrix2D surface(1, 2, 4, 1);
    surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Fringes, 0x1p-21));
    // Halves round away from zero: 2.5 counts become 3 and -2.5 become -3, stored as FF FF FF FD.
    // NAN becomes the mark 7F FF FF F8, and a whole fringe is 32768 counts, 00 00 80 00.
    std::ranges::copy(std::array<double, 4>{2.5 / 32768, -2.5 / 32768, NAN, 1.0}, surface[0]);
    IntMatrix2D intensity(3, 4, 3, 1);
    std::ranges::copy(std::array{255, intensity.NoData(), 0}, intensity[0]);

    const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    element.GetAttributes()->SetAttribute("attr.radCrvMeasureSeq", 3);
    element.WriteMeasurement(&surface, &intensity, nullptr);
    ASSERT_TRUE(Succeeded(element));
    Close(*filer);

    // Bytes that no put below replaces are expected to be zero.
    std::string expected(834, '\0');
    const auto put = [&](std::size_t offset, const std::string& bytes) {
        expected.replace(offset, bytes.size(), bytes);
    };
    put(0, "\x88\x1B\x03\x6F\x00\x01\x00\x00\x03\x42"s);
    // The origin is stored with its second value first: 3, 4 is written as 4, 3. Then come the
    // size 3 x 1, one frame, the intensity range 0x3FE and the length, 3 pixels of 2 bytes = 6.
    put(48, "\x00\x04\x00\x03\x00\x03\x00\x01\x00\x01\x03\xFE\x00\x00\x00\x06"s);
    // The surface follows the same pattern without frames and range: origin 2, 1, size 4 x 1 and 4
    // counts of 4 bytes = 16.
    put(64, "\x00\x02\x00\x01\x00\x04\x00\x01\x00\x00\x00\x10"s);
    // Four floats: 0.5, the wavelength 2^-21, 0 and 1.
    put(164, "\x3F\x00\x00\x00\x35\x00\x00\x00\x00\x00\x00\x00\x3F\x80\x00\x00"s);
    put(208, "\x03\x00"s);
    put(218, "\x00\x01"s);
    // Intensities are two bytes each, and a pixel without data is FF FF.
    expected += "\x00\xFF\xFF\xFF\x00\x00"s;
    expected += "\x00\x00\x00\x03\xFF\xFF\xFF\xFD\x7F\xFF\xFF\xF8\x00\x00\x80\x00"s;
    EXPECT_EQ(ReadBytes(Scratch()), expected);
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(ClassicData, FramesKeepTheirSettingsAndSaturatedPixels) {
    for (const int bits : {8, 10, 16}) {
        FrameBuffer written = SampleFrames(bits);
        written.GetFrame<std::uint8_t>(1, written).SetAll(255);
        written.GetFrame<std::uint16_t>(1, written).SetAll(static_cast<std::uint16_t>(written.GetMaxValue()));
        written.SetAcquiredFrameCount(9);
        written.SetScanDirection(ScanDirection::TopDown);
        auto filer = Open("Legacy", Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        element.GetAttributes()->SetAttribute("attr.lateral_res", 0.25);
        element.WriteMeasurement(nullptr, &written, nullptr);
        // The file has to be closed before the same path is opened again to read.
        Close(*filer);

        filer = Open("Legacy", Scratch());
        FrameBuffer read;
        MeasurementOf(*filer).ReadFrameBuffer(read, nullptr);
        EXPECT_TRUE(SameFrames(read, written));
        EXPECT_EQ(read.GetAcquiredFrameCount(), 9);
        EXPECT_EQ(read.GetScanDirection(), ScanDirection::TopDown);
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("attr.lateral_res", 0.0), 0.25);
        // Without a surface, the height factors are the defaults.
        EXPECT_EQ(ReadBytes(Scratch()).substr(164, 16), "\x3F\0\0\0\x35\x29\xDD\xAF\0\0\0\0\x3F\x80\0\0"s);
    }
}

// The range at offset 58 decides which stored values count. With 4094, the stored 4095 and 65535
// have no data as intensities, and both become 4095 as pixels. With 0, everything below 65535 is
// valid.
TEST_F(ClassicData, PixelsBeyondTheRangeHaveNoDataOrAreSaturated) {
    const int none = IntMatrix2D().NoData();
    const struct {
        int range;
        std::vector<int> intensities, pixels;
    } cases[] = {
        {254, {254, none, none, none}, {254, 255, 255, 255}},
        {4094, {254, 4094, none, none}, {254, 4094, 4095, 4095}},
        {0, {254, 4094, 4095, none}, {254, 4094, 4095, 65535}},
    };
    const Path path = CopyOfSample("classic-1.bin");
    // The pixels start right behind the 834 bytes of the header: 254, 4094, 4095 and 65535.
    Corrupt(path, 834, "\x00\xFE\x0F\xFE\x0F\xFF\xFF\xFF"s);
    for (const auto& [range, intensities, pixels] : cases) {
        SCOPED_TRACE(range);
        // The range is split into its high and low byte, for example 4094 into 0F and FE. The
        // filer of the round before is gone by now, so the file can be changed again.
        Corrupt(path, 58, std::string{static_cast<char>(range >> 8), static_cast<char>(range)});
        const auto filer = Open("Legacy", path);
        IntMatrix2D intensity;
        MeasurementOf(*filer).ReadIntensity(intensity, nullptr);
        FrameBuffer frames;
        MeasurementOf(*filer).ReadFrameBuffer(frames, nullptr);
        const auto firstFour = [](const auto& window) { return std::vector<int>(window[0], window[0] + 4); };
        EXPECT_EQ(firstFour(intensity), intensities);
        // The frame must be asked for with the pixel type that matches its bytes per pixel.
        EXPECT_EQ(frames.GetBytesPerPixel() == 1 ? firstFour(frames.GetFrame<std::uint8_t>(0, frames))
                                                 : firstFour(frames.GetFrame<std::uint16_t>(0, frames)),
                  pixels);
    }
}

TEST_F(ClassicData, WhatDoesNotFitIsRefusedBeforeAnythingChanges) {
    const auto height = [](double meters) { return MakeSurface(sampleWindow, [=](int, int) { return meters; }); };
    const auto counts = [](int value) { return MakeIntMatrix(sampleWindow, [=](int, int) { return value; }); };
    DoubleMatrix2D inCounts = height(0);
    inCounts.GetZUnitManager().SetConverter(new CountsConverter);
    DoubleMatrix2D notLateral = height(0);
    notLateral.GetYUnitManager().SetConverter(new LinearConverter);
    IntMatrix2D inDegrees = counts(1);
    inDegrees.GetZUnitManager().SetConverter(new AngleConverter);
    // The height of one count as the file can express it, with the wavelength rounded to a float.
    // Without that rounding the two heights at the very limit would not fall on the intended
    // counts.
    const double floatStep = static_cast<float>(sampleWavelength) * 0.5 * 1.25 / 32768;
    // The limits are those of the stored fields. The count 0x7FFFFFF8 and the intensity 65535 mark
    // missing data, so real values must stay below them, and an origin of 32768 is one too many
    // for a signed 16-bit number.
    const struct {
        DoubleMatrix2D surface;
        IntMatrix2D intensity;
        int code;
    } cases[] = {
        {height(0x7FFFFFF8 * floatStep), counts(1), StatusCode::WriteFailed},
        {height(-1.0), counts(1), StatusCode::WriteFailed},
        {height(-INFINITY), counts(1), StatusCode::WriteFailed},
        {height(0), counts(-1), StatusCode::WriteFailed},
        {height(0), counts(65536), StatusCode::WriteFailed},
        {height(0), counts(65535), StatusCode::WriteFailed},
        {SampleSurface(1e-9, 0, {32768, 0, 1, 1}), counts(1), StatusCode::WriteFailed},
        {height(0), IntMatrix2D(0, 0, 32768, 1), StatusCode::WriteFailed},
        {DoubleMatrix2D(sampleWindow), counts(1), StatusCode::UnsuitableConverter},
        {inCounts, counts(1), StatusCode::UnsuitableConverter},
        {notLateral, counts(1), StatusCode::UnsuitableConverter},
        {height(0), inDegrees, StatusCode::UnsuitableConverter},
    };
    const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    // One element takes all the cases in turn, so a refused write must leave it as fresh as
    // before. The width stays 0 and the file empty, and the valid write after the loop still
    // succeeds.
    for (const auto& [surface, intensity, code] : cases) {
        element.WriteMeasurement(&surface, &intensity, nullptr);
        EXPECT_TRUE(Failed(element, code));
        EXPECT_EQ(ReadBytes(Scratch()), "");
        EXPECT_EQ(element.GetAttributes()->GetAttribute("cn_width", -1), 0);
    }
    const DoubleMatrix2D highest = height(0x7FFFFFF7 * floatStep);
    // The top intensity marks points without data.
    const IntMatrix2D brightest = counts(65534);
    element.WriteMeasurement(&highest, &brightest, nullptr);
    EXPECT_TRUE(Succeeded(element));
    Close(*filer);
    // Heights are rounded to whole counts, so they may be off by half a step.
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", Scratch()), highest, step / 2));
    IntMatrix2D intensity;
    MeasurementOf(*Open("Legacy", Scratch())).ReadIntensity(intensity, nullptr);
    EXPECT_TRUE(SameValues(intensity, brightest));
}

TEST_F(ClassicData, AFurtherWriteLeavesTheStoredMeasurementAlone) {
    const Path path = Scratch();
    const DoubleMatrix2D surface = SampleSurface();
    const IntMatrix2D intensity = SampleIntensity();
    WriteSurface("Legacy", path, surface);
    const std::string before = ReadBytes(path);

    // The file holds a surface and no intensity. A second surface is refused as present, an
    // intensity on its own as not supported, and a call with neither as lacking data.
    const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
    MeasurementElement& element = MeasurementOf(*filer);
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::ItemPresent));
    element.WriteMeasurement(nullptr, &intensity, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::NotSupported));
    element.WriteMeasurement(nullptr, noIntensity, &element);
    EXPECT_TRUE(Failed(element, StatusCode::DataMissing));
    Close(*filer);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(ClassicData, ADamagedHeaderIsReportedAndNeverSaved) {
    // Some damage shows when the file is opened, some only when the frames are read. FF FF FC 16
    // is the length -1002 and FF F9 the size -7, which no file can have. A size and frame count of
    // 7F FF each pass at opening, but the file is far too short for 32767 x 32767 x 32767 pixels.
    // Two frames contradict the stored length.
    const struct {
        std::size_t offset;
        std::string bytes;
        int atOpen, atRead;
        const char* text;
    } cases[] = {
        {0, "\x6F\x03\x1B\x88", StatusCode::InvalidContent, StatusCode::NoSuchItem, "little-endian"},
        {0, "\x88\x1B\x03\x71", StatusCode::ShortRead, StatusCode::NoSuchItem, ""},
        {60, "\xFF\xFF\xFC\x16", StatusCode::InvalidContent, StatusCode::NoSuchItem, "ac_n_bytes = -1002"},
        {68, "\xFF\xF9", StatusCode::InvalidContent, StatusCode::NoSuchItem, "6 x -7"},
        {52, "\x7F\xFF\x7F\xFF\x7F\xFF", StatusCode::Success, StatusCode::ShortRead, ""},
        {56, "\x00\x02"s, StatusCode::Success, StatusCode::InvalidContent, ""},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.offset);
        const Path path = CopyOfSample("classic-1.bin");
        Corrupt(path, damage.offset, damage.bytes);
        const std::string before = ReadBytes(path);

        const auto filer = NewFiler("Legacy");
        // Open returns true here even when the header is refused; the error is in the status code,
        // and the filer still offers an element.
        EXPECT_TRUE(filer->Open(path.wstring(), DataFiler::ReadWrite));
        EXPECT_TRUE(Failed(*filer, damage.atOpen, damage.text));
        MeasurementElement& element = MeasurementOf(*filer);
        FrameBuffer frames;
        element.ReadFrameBuffer(frames, nullptr);
        EXPECT_TRUE(Failed(element, damage.atRead));
        // An element whose header was refused has no attributes to change, so there is nothing
        // that Close could write over the damaged file.
        if (damage.atOpen != StatusCode::Success) {
            DataAttributes& attributes = *element.GetAttributes();
            attributes.SetAttribute("Comment", "new");
            EXPECT_TRUE(Failed(attributes, StatusCode::NotPresent));
        }
        Close(*filer);
        EXPECT_EQ(ReadBytes(path), before);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
