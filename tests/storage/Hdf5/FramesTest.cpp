/*
 * Writes frame buffers and intensity maps to an HDF5 container and reads them back, whole, in
 * windows and each in the form of the other. The fixture supplies an open filer with one new
 * measurement, and a buffer that successive reads reuse. Some tests close the file, alter its
 * datasets directly and reopen it, to check layouts that the filer's own write did not leave
 * there. The conversion tests fix how values are shifted, scaled and marked as no data.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

class Hdf5Frames : public ContainerTest {
protected:
    // Must stay ahead of element_, whose initializer dereferences it; members are initialized in
    // the order of declaration.
    Filer filer_ = CreateToUpdate();
    MeasurementElement& element_ = NewMeasurement(*filer_);
    FrameBuffer read_;
};

TEST_F(Hdf5Frames, WholeAndInWindows) {
    for (const int bits : {8, 12}) {
        const std::string name = std::to_string(bits);
        FrameBuffer frames = SampleFrames(bits, 3, {-3, 5, 30, 22});
        frames.SetAcquiredFrameCount(40);
        frames.SetScanDirection(ScanDirection::TopDown);
        element_.WriteFrameBuffer(name, frames);
        // The whole, a part inside, and a window starting at -50, before the frames' own origin of
        // -3, so that clipping is covered too.
        for (const Window2D& window : {Window2D(frames), {6, 13, 5, 9}, {-50, 30, 100, 52}}) {
            element_.ReadFrameBuffer(name, read_, &window);
            EXPECT_TRUE(SameFrames(read_, frames, &window));
        }
        EXPECT_EQ(read_.GetAcquiredFrameCount(), 40);
        EXPECT_EQ(read_.GetScanDirection(), ScanDirection::TopDown);
        // The first coordinate, 0, is inside the frames, but the second, 4, is one before their
        // origin of 5. Padding may be stored there, yet the read has to report code 12 instead of
        // handing it out.
        const Window2D inThePadding(0, 4, 1, 1);
        element_.ReadFrameBuffer(name, read_, &inThePadding);
        EXPECT_EQ(Code(element_), 12);
    }
    element_.ReadFrameBuffer("8", read_, ElementRes::Resolution10, nullptr);
    EXPECT_EQ(read_.GetElementRes(), ElementRes::Resolution10);
    // A wider resolution changes the pixel type to 16 bits but not the value, which is still the
    // one sampled at 8 bits.
    EXPECT_EQ(read_.GetFrame<std::uint16_t>(2, read_)[1][3], SamplePixel(2, 1, 3, 8));
}

TEST_F(Hdf5Frames, StoredWithoutAnAllocatedWindowOrWithoutPadding) {
    element_.WriteFrameBuffer("Grid", SampleFrames(8, 2, {-3, 7, 7, 6}));
    element_.WriteFrameBuffer("Tight", SampleFrames(8, 1));
    // The edit works on the file itself, so the filer has to finish writing and let go of it
    // first.
    Close(*filer_);
    Edit([](StoredFile& file) {
        file.RemoveAttribute(file.Item("Grid"), "Allocated Window");
        file.SetWindow(file.Item("Tight"), "Allocated Window", sampleWindow);
        // The new dataset holds exactly one frame of 6 by 7 pixels, with no padding around it.
        // HDF5 converts the ints to bytes while writing, and takes all 42 from consecutive memory
        // starting at the first row.
        H5Dwrite(file.Replace(file.Item("Tight"), H5T_STD_U8LE, {1, 6, 7}), H5T_NATIVE_INT, H5S_ALL, H5S_ALL,
                 H5P_DEFAULT, SampleIntensity()[0]);
    });
    Reopen(*filer_);
    // The element is fetched anew after each reopening; element_ refers to the one from before the
    // file was closed.
    MeasurementOf(*filer_).ReadFrameBuffer("Grid", read_, nullptr);
    EXPECT_TRUE(SameFrames(read_, SampleFrames(8, 2, {-3, 7, 7, 6})));
    MeasurementOf(*filer_).ReadFrameBuffer("Tight", read_, nullptr);
    EXPECT_TRUE(SameFrames(read_, SampleFrames(8, 1)));
}

TEST_F(Hdf5Frames, TheFirstFrameAnswersForTheIntensity) {
    FrameBuffer frames = SampleFrames(10, 2);
    // 1023 is the top value of 10 bits and stands for no data, so the intensity map must show
    // NoData at this place.
    frames.GetFrame<std::uint16_t>(0, frames)[1][2] = 1023;
    element_.WriteMeasurement(nullptr, &frames, nullptr);
    EXPECT_TRUE(element_.HasIntensityData());
    // Two frames of 96 stored pixels at 2 bytes make 384 bytes; the intensity counts the first
    // frame alone, 192.
    EXPECT_EQ(element_.GetFrameBufferDataSize(), 2U * 12 * 8 * 2);
    EXPECT_EQ(element_.GetIntensityDataSize(), 12U * 8 * 2);

    IntMatrix2D expected = SampleIntensity(10);
    expected[1][2] = expected.NoData();
    IntMatrix2D intensity;
    const Window2D window(4, 6, 3, 100);
    element_.ReadIntensity(intensity, &window);
    EXPECT_TRUE(SameValues(intensity, expected, &window));
    std::vector<std::uint16_t> pixels(12 * 8);
    element_.ReadIntensityData(pixels.data(), pixels.size() * 2);
    // The raw read returns the stored pixels unconverted, so 1023 stays 1023 here, unlike in the
    // matrix above.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), frames.GetRawFrame<std::uint16_t>(0)));
}

TEST_F(Hdf5Frames, TheIntensityAnswersForOneFrame) {
    struct Case {
        std::vector<int> values;
        int bits;
        std::vector<int> pixels;
    };
    const int noData = IntMatrix2D().NoData();
    // A negative minimum is moved to 0, so {-10, 200} becomes {0, 210}. The smallest resolution
    // whose top value stays free for no data is then chosen. A range beyond 65534 is scaled down
    // and truncated: 7 * 65534 / 65535 gives 6, and 100000 * 65534 / 200000 gives 32767. Without a
    // single valid value, 8 bits suffice.
    const std::vector<Case> cases = {
        {{-10, 200, noData}, 8, {0, 210, 255}},
        {{0, 254, 7}, 8, {0, 254, 7}},
        // A peak on a resolution's top value, which would be no data there, takes the next one.
        {{0, 255, 7}, 10, {0, 255, 7}},
        {{0, 1023, 7}, 12, {0, 1023, 7}},
        {{0, 4095, 7}, 14, {0, 4095, 7}},
        {{0, 16383, 7}, 16, {0, 16383, 7}},
        {{0, 65534, 7}, 16, {0, 65534, 7}},
        {{0, 65535, 7}, 16, {0, 65534, 6}},
        {{1000, 1010, noData}, 10, {1000, 1010, 1023}},
        {{-1, 4095, 0}, 14, {0, 4096, 1}},
        {{0, 20000, 5}, 16, {0, 20000, 5}},
        {{0, 100000, 200000}, 16, {0, 32767, 65534}},
        {{INT_MIN, noData - 1, noData}, 16, {0, 65534, 65535}},
        {{noData, noData, noData}, 8, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        IntMatrix2D intensity(3, 5, 3, 1);
        std::ranges::copy(c.values, intensity[0]);
        // An x axis with an angle converter must not keep the map from being read as a frame.
        intensity.GetXUnitManager().SetConverter(std::make_unique<AngleConverter>());
        element_.WriteIntMatrix("Intensity", intensity);
        element_.ReadFrameBuffer(read_, nullptr);
        ASSERT_TRUE(Succeeded(element_));
        EXPECT_EQ(Window2D(read_), Window2D(intensity));
        ASSERT_EQ(read_.GetElementRes(), c.bits) << c.values[1];
        const auto pixels = [](auto frame) { return std::vector<int>(frame[0], frame[0] + 3); };
        // Pixels are bytes at 8 bits and 16-bit words above that, so the accessor has to match the
        // resolution just checked.
        EXPECT_EQ(c.bits == 8 ? pixels(read_.GetFrame<std::uint8_t>(0, read_))
                              : pixels(read_.GetFrame<std::uint16_t>(0, read_)),
                  c.pixels);
    }
    EXPECT_TRUE(element_.HasFrameBufferData());
    EXPECT_EQ(element_.GetFrameBufferDataSize(), 12U);
}

// Absence is no error for these reads: the target keeps its old content, the size is 0 and the
// element stays usable.
TEST_F(Hdf5Frames, WithNeitherFormTheNamedReadsDoNothing) {
    IntMatrix2D intensity = SampleIntensity();
    element_.ReadIntensity(intensity, nullptr);
    EXPECT_TRUE(Succeeded(element_));
    EXPECT_TRUE(SameValues(intensity, SampleIntensity()));
    element_.ReadFrameBuffer(read_, nullptr);
    EXPECT_TRUE(Succeeded(element_));
    EXPECT_EQ(element_.GetFrameBufferDataSize(), 0U);
    EXPECT_TRUE(Succeeded(element_));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
