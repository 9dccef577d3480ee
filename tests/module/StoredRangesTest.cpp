#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

/// One value of an intensity, a frame or an integer map, among values that every format holds. Nothing stands for a
/// point without data.
struct StoredValue {
    const char* format;
    const char* item;
    std::optional<int> value;
    /// Of the frames.
    int bits;
    bool refused;
};

// clang-format off
constexpr StoredValue storedValues[] = {
    // The classic formats keep their top intensity for points without data, and give it the header's range.
    {"Legacy", "Intensity",             65535,        0,  true},
    {"Legacy", "Intensity",             65534,        0,  false},
    {"Legacy", "Intensity",             std::nullopt, 0,  false},
    {"Ascii",  "Intensity",             65535,        0,  true},
    {"Ascii",  "Intensity",             65534,        0,  false},
    {"HDF5",   "Intensity",             65535,        0,  false},
    // A pixel above the frames' top value would read as that value, which means no data.
    {"Legacy", "FrameBuffer",           1024,         10, true},
    {"Legacy", "FrameBuffer",           1023,         10, false},
    {"Ascii",  "FrameBuffer",           4096,         12, true},
    {"Ascii",  "FrameBuffer",           4095,         12, false},
    {"SWLI",   "FrameBuffer",           16384,        14, true},
    {"SWLI",   "FrameBuffer",           16383,        14, false},
    {"SWLI",   "FrameBuffer",           65535,        16, false},
    {"HDF5",   "FrameBuffer",           1024,         10, false},
    // Of the SWLI maps, only the peak frame and the mask have a code for points without data.
    {"SWLI",   "Peak Frame",            std::nullopt, 0,  false},
    {"SWLI",   "Peak Frame",            0x7FFFFFF7,   0,  false},
    {"SWLI",   "Mask",                  std::nullopt, 0,  false},
    {"SWLI",   "Contrast",              std::nullopt, 0,  true},
    {"SWLI",   "Contrast",              -32768,       0,  false},
    {"SWLI",   "Dispersion Region Map", std::nullopt, 0,  true},
    {"SWLI",   "Dispersion Region Map", 32767,        0,  false},
};
// clang-format on

std::string Label(const StoredValue& row) {
    return row.format + (" " + std::string(row.item)) + " " +
           (row.value ? std::to_string(*row.value) : std::string("without data"));
}

/// How many frames a write of frames has, and which of them holds the row's value.
struct Stack {
    int frames = 2;
    int at = 1;
};

class StoredRanges : public FormatTest {
protected:
    /// Ones everywhere, but for the row's value at one point.
    static IntMatrix2D Map(const StoredValue& row) {
        return MakeIntMatrix(sampleWindow, [&](int r, int column) {
            return r == 1 && column == 2 ? std::optional<double>(row.value) : std::optional<double>(1);
        });
    }

    /// The row's value at one pixel of frame `at`.
    static FrameBuffer Frames(const StoredValue& row, Stack stack) {
        FrameBuffer frames = SampleFrames(row.bits, stack.frames);
        frames.GetFrame<std::uint16_t>(stack.at, frames)[1][2] = static_cast<std::uint16_t>(*row.value);
        return frames;
    }

    /// Writes the row's item into a new file, and answers the element's status and the file's size before `Close`.
    std::pair<Status, std::uint64_t> Write(const StoredValue& row, Stack stack = {}) const {
        const bool swli = std::string_view(row.format) == "SWLI";
        const auto filer = Open(swli ? "Legacy" : row.format, Scratch(), DataFiler::Create);
        const FrameBuffer frames = row.bits > 0 ? Frames(row, stack) : FrameBuffer();
        const IntMatrix2D map = Map(row);
        const IntMatrix2D ones = MakeIntMatrix(sampleWindow, [](int, int) { return 1.0; });
        const std::string_view item = row.item;
        const FrameBuffer* const givenFrames = row.bits > 0 ? &frames : nullptr;
        Status status;
        if (swli) {
            AcquisitionElement& element = NewAcquisition(*filer);
            const auto pick = [&](std::string_view name) { return item == name ? &map : &ones; };
            element.WriteAcquisition(
                {givenFrames, pick("Peak Frame"), pick("Contrast"), pick("Mask"), pick("Dispersion Region Map")});
            status = element.GetStatus();
        } else {
            MeasurementElement& element = NewMeasurement(*filer);
            const DoubleMatrix2D surface = PlainSurface();
            if (givenFrames != nullptr) {
                element.WriteMeasurement(&surface, givenFrames, nullptr);
            } else {
                element.WriteMeasurement(&surface, &map, nullptr);
            }
            status = element.GetStatus();
        }
        const std::uint64_t written = std::filesystem::file_size(Scratch());
        Close(*filer);
        return {status, written};
    }

    /// The row's item as it reads back, against what was written.
    testing::AssertionResult ReadsBack(const StoredValue& row, Stack stack = {}) const {
        const bool swli = std::string_view(row.format) == "SWLI";
        const auto filer = Open(swli ? "Legacy" : row.format, Scratch());
        DataElement& element = swli ? static_cast<DataElement&>(AcquisitionOf(*filer)) : MeasurementOf(*filer);
        if (row.bits > 0) {
            FrameBuffer read;
            element.ReadFrameBuffer(row.item, read, nullptr);
            if (!Succeeded(element)) return Succeeded(element);
            return SameFrames(read, Frames(row, stack));
        }
        IntMatrix2D read;
        element.ReadIntMatrix(row.item, read, nullptr);
        if (!Succeeded(element)) return Succeeded(element);
        // A mask keeps only which points are valid, and reads them as ones: so it too reads as the row's map.
        return SameValues(read, Map(row));
    }
};

TEST_F(StoredRanges, AValueThatWouldNotReadBackIsRefusedAndLeavesTheNewFileEmpty) {
    for (const StoredValue& row : storedValues) {
        SCOPED_TRACE(Label(row));
        std::filesystem::remove(Scratch());
        const auto [status, written] = Write(row);
        if (row.refused) {
            EXPECT_EQ(status.GetCode(), StatusCode::WriteFailed) << status.GetPrintString();
            EXPECT_EQ(written, 0);
        } else {
            EXPECT_TRUE(status.IsSuccess()) << status.GetPrintString();
            EXPECT_TRUE(ReadsBack(row));
        }
    }
}

/// Frames of 512 KiB each at 16 bits, nine of them: enough that the first frames have reached the file by the time
/// that a write meets the last, and that a frame whose pixels are the file's bytes goes to the file straight from
/// the host's memory.
constexpr Window2D largeWindow(0, 0, 512, 512);

/// Nine large frames of `bits`, with `pixel` at one point of frame `at`.
FrameBuffer LargeFrames(int bits, int at, int pixel) {
    FrameBuffer frames = SampleFrames(bits, 9, largeWindow);
    frames.GetFrame<std::uint16_t>(at, frames)[1][2] = static_cast<std::uint16_t>(pixel);
    return frames;
}

/// Writes large frames of `bits` into the measurement, or acquisition, `element`: first with the top value plus one
/// in frame `at`, which must be refused and leave `path` byte for byte as it was, then with the top value itself,
/// which must be taken. So the refusal leaves no trace of the item in the element either.
template <class Element>
void ExpectRefusedThenTaken(Element& element, const Path& path, int bits, int at) {
    const auto write = [&](const FrameBuffer& frames) {
        if constexpr (std::is_base_of_v<AcquisitionElement, Element>) {
            element.WriteAcquisition({.frameBuffer = &frames});
        } else {
            element.WriteMeasurement(static_cast<const DoubleMatrix2D*>(nullptr), &frames, nullptr);
        }
    };
    const int top = (1 << bits) - 1;
    const std::string before = ReadBytes(path);
    write(LargeFrames(bits, at, top + 1));
    EXPECT_TRUE(Failed(element, StatusCode::WriteFailed,
                       "A value of FrameBuffer would be stored as " + std::to_string(top + 1) +
                           "; the format holds 0 to " + std::to_string(top)));
    EXPECT_TRUE(ReadBytes(path) == before) << "the refused write changed the file";
    write(LargeFrames(bits, at, top));
    EXPECT_TRUE(Succeeded(element));
}

/// The element's frames read back as large frames with the top value in frame `at`.
testing::AssertionResult FramesReadBack(DataElement& element, int bits, int at) {
    FrameBuffer read;
    element.ReadFrameBuffer("FrameBuffer", read, nullptr);
    if (!Succeeded(element)) return Succeeded(element);
    return SameFrames(read, LargeFrames(bits, at, (1 << bits) - 1));
}

constexpr int framesToCheck[] = {0, 4, 8};

TEST_F(StoredRanges, APixelAboveTheTopValueInAnyClassicFrameLeavesTheFileAndASecondWritersMemberAsTheyWere) {
    constexpr int bits = 10;
    for (const int at : framesToCheck) {
        SCOPED_TRACE("in frame " + std::to_string(at));
        const Path path = CopyOfSample("classic-2-sequence.bin");
        const auto late = Open("Legacy", path, DataFiler::ReadWrite);
        const int members = SequenceOf(*late).GetCount();
        const DoubleMatrix2D othersSurface = SampleSurface(1e-9, members);
        {
            const auto early = Open("Legacy", path, DataFiler::ReadWrite);
            MeasurementElement& others = NewMeasurement(*early, &SequenceOf(*early));
            others.WriteMeasurement(&othersSurface, noIntensity, nullptr);
            ASSERT_TRUE(Succeeded(others));
            Close(*early);
        }
        ExpectRefusedThenTaken(NewMeasurement(*late, &SequenceOf(*late)), path, bits, at);
        Close(*late);

        const auto reader = Open("Legacy", path);
        SequenceElement& sequence = SequenceOf(*reader);
        ASSERT_EQ(sequence.GetCount(), members + 2);
        DoubleMatrix2D read;
        auto& others = dynamic_cast<MeasurementElement&>(*sequence.GetElement(members));
        others.ReadSurface(read, nullptr);
        EXPECT_TRUE(Succeeded(others));
        EXPECT_TRUE(SameValues(read, othersSurface, phaseStep));
        EXPECT_TRUE(FramesReadBack(*sequence.GetElement(members + 1), bits, at));
    }
}

TEST_F(StoredRanges, APixelAboveTheTopValueInAnyAsciiFrameLeavesTheFileEmpty) {
    constexpr int bits = 12;
    for (const int at : framesToCheck) {
        SCOPED_TRACE("in frame " + std::to_string(at));
        std::filesystem::remove(Scratch());
        {
            const auto filer = Open("Ascii", Scratch(), DataFiler::Create);
            ExpectRefusedThenTaken(NewMeasurement(*filer), Scratch(), bits, at);
            Close(*filer);
        }
        const auto filer = Open("Ascii", Scratch());
        EXPECT_TRUE(FramesReadBack(MeasurementOf(*filer), bits, at));
    }
}

TEST_F(StoredRanges, APixelAboveTheTopValueInAnySwliFrameLeavesTheStoredHeaderAndMapsAsTheyWere) {
    constexpr int bits = 14;
    const IntMatrix2D peakFrame = MakeIntMatrix(largeWindow, [](int row, int column) { return row + column; });
    for (const int at : framesToCheck) {
        SCOPED_TRACE("in frame " + std::to_string(at));
        std::filesystem::remove(Scratch());
        {
            const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
            AcquisitionElement& element = NewAcquisition(*filer);
            element.WriteAcquisition({.peakFrame = &peakFrame});
            ASSERT_TRUE(Succeeded(element));
            Close(*filer);
        }
        {
            const auto filer = Open("Legacy", Scratch(), DataFiler::ReadWrite);
            ExpectRefusedThenTaken(AcquisitionOf(*filer), Scratch(), bits, at);
            Close(*filer);
        }
        const auto filer = Open("Legacy", Scratch());
        AcquisitionElement& element = AcquisitionOf(*filer);
        EXPECT_TRUE(FramesReadBack(element, bits, at));
        IntMatrix2D read;
        element.ReadIntMatrix("Peak Frame", read, nullptr);
        EXPECT_TRUE(Succeeded(element));
        EXPECT_TRUE(SameValues(read, peakFrame));
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
