/*
 * Checks how SWLI files of versions 1 to 4 are read and written through the "Legacy" filer. The
 * tests start from a stored sample, a copy of it, a sample cut down to its header, or a new file,
 * and reach the data through the acquisition element of the filer. What they read is compared with
 * the maps of the base fixture and with SampleFrames; what they write is compared with whole
 * files, literal bytes or a second read. Versions 1 and 2 are big-endian and 3 and 4
 * little-endian, and only version 4 gives peak frame and contrast a block each.
 */
#include <climits>

#include "tests/storage/Legacy/SwliTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

class SwliData : public SwliTest {
protected:
    // Compares frames and maps, read through one window, with the sample's expected data. Mask and
    // dispersion region map exist from version 3 on, so for versions 1 and 2 it checks that
    // neither is reported and stops. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void ExpectSampleItems(AcquisitionElement& element, int version, const Window2D* window = nullptr) const {
        FrameBuffer frames;
        element.ReadFrameBuffer(frames, window);
        EXPECT_TRUE(SameFrames(frames, SampleFrames(SampleBits(version)), window));
        EXPECT_TRUE(SameValues(Map(element, "Peak Frame", window), peakFrame, window));
        EXPECT_TRUE(SameValues(Map(element, "Contrast", window), contrast, window));
        ASSERT_EQ(element.HasMaskData(), version >= 3);
        ASSERT_EQ(element.HasDispersionRegionMapData(), version >= 3);
        if (version < 3) return;
        EXPECT_TRUE(SameValues(Map(element, "Mask", window), mask, window));
        EXPECT_TRUE(SameValues(Map(element, "Dispersion Region Map", window), dispersion, window));
    }

    // Gives one value to every point, so that a test can aim at a single limit, such as 32768 for
    // a signed 16-bit field.
    static IntMatrix2D Counts(int value, const Window2D& window = sampleWindow) {
        return MakeIntMatrix(window, [=](int, int) { return value; });
    }
};

TEST_F(SwliData, TheSamplesReadWithEveryFieldAndValueAndStayUnchanged) {
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        const Path path = CopyOfSample(SampleName(version));
        // Opened for writing on purpose: closing without any write must leave the bytes as they
        // were, which the last check of the loop compares.
        const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
        AcquisitionElement& element = AcquisitionOf(*filer);
        ExpectSampleFields(*element.GetAttributes(), SampleName(version, ".fields"));
        ExpectSampleItems(element, version);
        // The sample has 42 points. Before version 4 the contrast shares a block with the peak
        // frame, 2 + 2 bytes a point, so the size is 168 bytes; its own block in version 4 takes
        // 84.
        EXPECT_EQ(element.GetContrastDataSize(), version == 4 ? 42U * 2 : 42U * 4);
        EXPECT_EQ(element.GetContrastZConverter()->GetConverter()->GetUnit(), Unit::Counts);
        EXPECT_EQ(element.GetMaskZConverter()->GetType(), UnitConverter::NoUnitsCat);
        Close(*filer);
        EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath(SampleName(version))));
    }
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(SwliData, TheHeaderSizeComesFromTheMagicNumberAlone) {
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        const Path path = CopyOfSample(SampleName(version));
        // These four bytes give INT_MAX when read as big-endian and 0xFFFFFF7F, which is -129, as
        // little-endian. Neither is a usable header size, so the items can only be found if this
        // field is ignored.
        Corrupt(path, 8, "\x7F\xFF\xFF\xFF");
        const auto filer = Open("Legacy", path);
        AcquisitionElement& element = AcquisitionOf(*filer);
        EXPECT_EQ(element.GetAttributes()->GetAttribute("hdr_size", 0), version <= 2 ? INT_MAX : -129);
        ExpectSampleItems(element, version);
    }
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(SwliData, EveryWindowReadsExactlyAtEveryResolution) {
    for (int version = 1; version <= 4; ++version) {
        const auto filer = Open("Legacy", SamplePath(SampleName(version)));
        AcquisitionElement& element = AcquisitionOf(*filer);
        // Corner 0 gives (2, 4) and corner 55 gives (8, 11). With size INT_MAX the far edge, for
        // example 2 + INT_MAX, does not fit an int, so clipping must not depend on that sum.
        for (int corner = 0; corner < 7 * 8; ++corner) {
            for (const int size : {2, 3, 5, INT_MAX}) {
                const Window2D window(2 + corner / 8, 4 + corner % 8, size, size);
                SCOPED_TRACE(SampleName(version) + testing::PrintToString(window));
                ExpectSampleItems(element, version, &window);
                // A request may raise the resolution of the frames but not lower it: an 8-bit
                // sample asked for 10 bits gives 10, while the 12-bit sample asked for 10 stays at
                // 12.
                for (const int requested : {10, 12, 14, 16}) {
                    FrameBuffer frames;
                    element.ReadFrameBuffer(frames, static_cast<ElementRes>(requested), &window);
                    ASSERT_TRUE(SameFrames(frames, SampleFrames(std::max(SampleBits(version), requested)), &window));
                }
            }
        }
        // The one-point window is widened to multiples of four: the starts 5 and 6 go down to 4,
        // the ends 6 and 7 go up to 8, which is the window (4, 4, 4, 4).
        const Window2D window(5, 6, 1, 1);
        const Window2D onGrid(4, 4, 4, 4);
        IntMatrix2D widened;
        element.ReadContrast(widened, &window);
        EXPECT_TRUE(SameValues(widened, contrast, &onGrid));
    }
}

TEST_F(SwliData, ANewFileHasTheExpectedBytes) {
    const Window2D window(1, 2, 3, 1);
    FrameBuffer frames = SampleFrames(12, 2, window);
    frames.SetAcquiredFrameCount(9);
    frames.SetScanDirection(ScanDirection::TopDown);
    // The three columns hold 5, -3 and no data; the full map has -11 in the last one.
    const IntMatrix2D map = MakeIntMatrix(
        window, [](int, int column) { return column < 2 ? std::optional(5.0 - 8 * column) : std::nullopt; });
    // Only the peak frame and the mask have a code for points without data.
    const IntMatrix2D full = MakeIntMatrix(window, [](int, int column) { return 5.0 - 8 * column; });
    auto filer = Open("Legacy", Scratch(), DataFiler::Create);
    AcquisitionElement& element = NewAcquisition(*filer);
    element.WriteAcquisition({&frames, &map, &full, &map, &full});
    ASSERT_TRUE(Succeeded(element));
    Close(*filer);

    std::string expected = "\x0B\x57\x95\xA1"s + std::string(1996, '\0');
    // Overwrites 32-bit header fields in place, so the header keeps its 2000 bytes. The integers
    // are copied in the byte order of the host, which has to be little-endian for the comparison
    // to hold.
    const auto put = [&](std::size_t offset, const std::vector<std::int32_t>& values) {
        expected.replace(offset, values.size() * 4, reinterpret_cast<const char*>(values.data()), values.size() * 4);
    };
    put(4, {4, 2000});
    put(124, {2, 1, 3, 1});
    // The frames start right after the header and take 3 points x 2 frames x 2 bytes = 12 bytes.
    // Each block begins where the previous one ends: peak frame at 2012 (12 bytes), contrast at
    // 2024 (6), mask at 2030 (3) and dispersion region map at 2033 (6).
    put(200, {2000, 12, 2, 2, 12});
    put(300, {2012, 12, 2024, 6});
    put(388, {2030, 3, 1});
    put(480, {2033, 6});
    put(1240, {-1, 0, 0, 9});
    expected += "\x00\x00\x10\x00\x20\x00\x20\x03\x30\x03\x40\x03"s;
    // The peak frame has 32-bit values: 5, -3 and 0x7FFFFFF8 for the point without data.
    expected += "\x05\x00\x00\x00\xFD\xFF\xFF\xFF\xF8\xFF\xFF\x7F"s;
    // Contrast and dispersion region map hold 5, -3 and -11 in 16 bits. The mask keeps only
    // whether a point has data, so 5 and -3 both become 1. The s suffix is needed because the
    // literals contain zero bytes.
    expected += "\x05\x00\xFD\xFF\xF5\xFF"s + "\x01\x01\x00"s + "\x05\x00\xFD\xFF\xF5\xFF"s;
    EXPECT_EQ(ReadBytes(Scratch()), expected);

    filer = Open("Legacy", Scratch());
    FrameBuffer read;
    AcquisitionOf(*filer).ReadFrameBuffer(read, nullptr);
    EXPECT_EQ(read.GetAcquiredFrameCount(), 9);
    EXPECT_EQ(read.GetScanDirection(), ScanDirection::TopDown);
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(SwliData, WritingASamplesItemsIntoItsHeaderGivesTheSample) {
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        const auto filer = Open("Legacy", SampleWithoutBlocks(version), DataFiler::ReadWrite);
        const FrameBuffer frames = SampleFrames(SampleBits(version));
        AcquisitionElement& element = AcquisitionOf(*filer);
        // Versions 1 and 2 refuse a mask or a dispersion region map, so they get null pointers for
        // these.
        element.WriteAcquisition(
            {&frames, &peakFrame, &contrast, version >= 3 ? &mask : nullptr, version >= 3 ? &dispersion : nullptr});
        EXPECT_TRUE(Succeeded(element));
        Close(*filer);
        EXPECT_EQ(ReadBytes(Scratch()), ReadBytes(SamplePath(SampleName(version))));
    }
}

TEST_F(SwliData, FramesLargerThanTheWriteBufferKeepTheirPlace) {
    // Only the first window lies on the grid, so that its rows follow each other in memory.
    for (const Window2D window : {Window2D(0, 0, 512, 512), Window2D(1, 1, 513, 511)}) {
        const FrameBuffer frames = SampleFrames(12, 2, window);
        // This map is stored after about 1 MiB of frames (512 x 512 points x 2 frames x 2 bytes),
        // so a frame block of the wrong length would show up as values other than 7.
        const IntMatrix2D behind = Counts(7, window);
        const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
        NewAcquisition(*filer).WriteAcquisition({&frames, &behind});
        Close(*filer);

        const auto reader = Open("Legacy", Scratch());
        FrameBuffer read;
        AcquisitionOf(*reader).ReadFrameBuffer(read, nullptr);
        EXPECT_TRUE(SameFrames(read, frames));
        EXPECT_TRUE(SameValues(Map(AcquisitionOf(*reader), "Peak Frame"), behind));
    }
}

TEST_F(SwliData, FurtherWritesAppendInAnyOrderAndKeepWhatIsThere) {
    FrameBuffer frames = SampleFrames(12);
    frames.SetScanDirection(ScanDirection::TopDown);
    const AcquisitionData writes[] = {{.frameBuffer = &frames},
                                      {.peakFrame = &peakFrame},
                                      {.contrast = &contrast},
                                      {.mask = &mask},
                                      {.dispersionRegionMap = &dispersion}};
    // next_permutation visits all 120 orders only when it starts from the sorted one.
    std::array order = {0, 1, 2, 3, 4};
    do {
        SCOPED_TRACE(testing::PrintToString(order));
        auto filer = Open("Legacy", Scratch(), DataFiler::Create);
        AcquisitionElement* element = &NewAcquisition(*filer);
        for (const int index : order) {
            // Before the third write the file is closed and opened again, so later writes must
            // find the earlier blocks from the stored header alone. The element belongs to the
            // filer and has to be fetched anew.
            if (index == order[2]) {
                Close(*filer);
                filer = Open("Legacy", Scratch(), DataFiler::ReadWrite);
                element = &AcquisitionOf(*filer);
            }
            element->WriteAcquisition(writes[index]);
            ASSERT_TRUE(Succeeded(*element));
        }
        Close(*filer);

        filer = Open("Legacy", Scratch());
        ExpectSampleItems(AcquisitionOf(*filer), 4);
        EXPECT_EQ(AcquisitionOf(*filer).GetAttributes()->GetAttribute("attr.sign", 0), -1);
        // Header 2000, frames 42 x 3 x 2 = 252, peak frame 168, contrast 84, mask 42 and
        // dispersion region map 84 make 2630 bytes, with no gap in any order.
        ASSERT_EQ(std::filesystem::file_size(Scratch()), 2630U);
    } while (std::ranges::next_permutation(order).found);
}

TEST_F(SwliData, AFurtherWriteMayHaveAnotherWindowOnlyWhereBlocksHaveTheirOwn) {
    const IntMatrix2D elsewhere = Counts(7, {0, 0, 2, 2});
    for (const int version : {2, 3}) {
        const auto filer = Open("Legacy", SampleWithoutBlocks(version), DataFiler::ReadWrite);
        AcquisitionElement& element = AcquisitionOf(*filer);
        const FrameBuffer frames = SampleFrames(8);
        element.WriteAcquisition({.frameBuffer = &frames});
        // Both maps go in one call because versions 2 and 3 store them in one block. Version 2
        // accepts a window other than that of the frames; version 3 refuses it, and the frames
        // written before must stay readable in both.
        element.WriteAcquisition({.peakFrame = &elsewhere, .contrast = &elsewhere});
        if (version == 2) {
            EXPECT_TRUE(SameValues(Map(element, "Contrast"), elsewhere));
        } else {
            EXPECT_TRUE(Failed(element, StatusCode::WriteFailed, "Data windows are not the same"));
        }
        FrameBuffer read;
        element.ReadFrameBuffer(read, nullptr);
        EXPECT_TRUE(SameFrames(read, frames));
        element.WriteAcquisition({.frameBuffer = &frames});
        EXPECT_TRUE(Failed(element, StatusCode::ItemPresent));
    }
}

TEST_F(SwliData, TheCombinedBlockHoldsASignedPeakFrameAndAnUnsignedContrast) {
    const Window2D window(0, 0, 2, 1);
    const IntMatrix2D peaks = MakeIntMatrix(window, [](int, int column) { return column == 0 ? -32768 : 32767; });
    const IntMatrix2D contrasts = MakeIntMatrix(window, [](int, int column) { return column == 0 ? 65535 : 0; });
    const auto filer = Open("Legacy", SampleWithoutBlocks(2), DataFiler::ReadWrite);
    AcquisitionElement& element = AcquisitionOf(*filer);
    element.WriteAcquisition({.peakFrame = &peaks, .contrast = &contrasts});
    // The block follows the 1004-byte header, with big-endian pairs of peak frame and contrast:
    // 0x8000 and 0xFFFF for the first point, 0x7FFF and 0 for the second. The file is still open,
    // so the write itself must have brought the bytes there.
    EXPECT_EQ(ReadBytes(Scratch()).substr(1004), "\x80\x00\xFF\xFF\x7F\xFF\x00\x00"s);
    EXPECT_TRUE(SameValues(Map(element, "Peak Frame"), peaks));
    EXPECT_TRUE(SameValues(Map(element, "Contrast"), contrasts));
}

TEST_F(SwliData, WhatAVersionCannotHoldIsRefusedBeforeAnythingChanges) {
    const FrameBuffer narrow = SampleFrames(8);
    const FrameBuffer wide = SampleFrames(10);
    const FrameBuffer noFrames = SampleFrames(8, 0);
    FrameBuffer topDown = SampleFrames(8);
    topDown.SetScanDirection(ScanDirection::TopDown);
    FrameBuffer huge;  // Never touched, so it takes no memory.
    // 1024 x 1024 x 2048 one-byte samples are 2^31 bytes, one more than a signed 32-bit size can
    // hold.
    ASSERT_TRUE(huge.ReAllocate(ElementRes::Resolution8, {0, 0, 1024, 1024}, 2048).IsSuccess());
    // The values lie just outside a field's range. 32768 fails as a signed peak frame in version 2
    // but would fit the unsigned contrast there; in version 4 the contrast is signed, so the same
    // value fails as contrast.
    const IntMatrix2D one = Counts(1), negative = Counts(-1), over15 = Counts(32768), over16 = Counts(65536),
                      under15 = Counts(-32769), elsewhere = Counts(1, {0, 0, 7, 6}), empty;
    const IntMatrix2D hole = MakeIntMatrix(sampleWindow, [](int row, int column) {
        return IsSampleHole(row, column) ? std::nullopt : std::optional(1.0);
    });
    IntMatrix2D linearX = one, linearY = one, inDegrees = one;
    linearX.GetXUnitManager().SetConverter(new LinearConverter);
    linearY.GetYUnitManager().SetConverter(new LinearConverter);
    inDegrees.GetZUnitManager().SetConverter(new AngleConverter);

    using enum StatusCode;
    // Unnamed entries of the data stand for frames, peak frame, contrast, mask and dispersion
    // region map, in this order. Maps given in one call must share a window even in version 2,
    // where a later call may bring another.
    const struct {
        int version;
        AcquisitionData data;
        int code;
        const char* text;
    } cases[] = {
        {1, {&wide}, WriteFailed, "more than 8 bits"},
        {1, {&topDown}, WriteFailed, "scan direction"},
        {1, {&narrow, nullptr, nullptr, &one}, WriteFailed, "Mask only supported in versions 3 and 4"},
        {2, {.dispersionRegionMap = &one}, WriteFailed, "Dispersion region map only supported in versions 3 and 4"},
        {2, {&narrow, &one}, WriteFailed, "Seperate peak frame and contrast only supported in version 4"},
        {3, {.contrast = &one}, WriteFailed, "Seperate peak frame and contrast only supported in version 4"},
        {2, {&narrow, &over15, &one}, WriteFailed, "Peak Frame would be stored as 32768"},
        {3, {&narrow, &under15, &one}, WriteFailed, "Peak Frame"},
        {3, {&narrow, &one, &negative}, WriteFailed, "Contrast"},
        {3, {&narrow, &one, &over16}, WriteFailed, "Contrast"},
        {4, {&narrow, &over16, &over15}, WriteFailed, "Contrast"},
        {4, {.dispersionRegionMap = &under15}, WriteFailed, "Dispersion Region Map"},
        // Only the mask and a peak frame of its own block have a code for points without data.
        {2, {&narrow, &hole, &one}, WriteFailed, "Peak Frame has a point without data"},
        {3, {&narrow, &one, &hole}, WriteFailed, "Contrast has a point without data"},
        {4, {&huge}, WriteFailed, "pxfbuf_size"},
        {2, {&narrow, &elsewhere, &elsewhere}, WriteFailed, "Data windows are not the same"},
        {4, {.mask = &one, .dispersionRegionMap = &elsewhere}, WriteFailed, "Data windows are not the same"},
        {4,
         {.peakFrame = &linearX},
         UnsuitableConverter,
         "Peak Frame's X unit converter must be a Lateral unit converter"},
        {4, {.mask = &linearY}, UnsuitableConverter, "Mask's Y unit converter must be a Lateral unit converter"},
        {4, {.contrast = &inDegrees}, UnsuitableConverter, "Contrast's Z unit converter must support the Counts unit"},
        {4, {&narrow, &inDegrees}, UnsuitableConverter, ""},
        {4, {.mask = &inDegrees}, UnsuitableConverter, ""},
        {4, {.mask = &empty}, DataMissing, ""},
        {4, {&noFrames}, DataMissing, ""},
        {4, {}, DataMissing, ""},
    };
    for (const auto& refusal : cases) {
        SCOPED_TRACE(&refusal - cases);
        // SampleWithoutBlocks rewrites the scratch file for each case, so no case sees what an
        // earlier one left.
        const std::string before = ReadBytes(SampleWithoutBlocks(refusal.version));
        const auto filer = Open("Legacy", Scratch(), DataFiler::ReadWrite);
        AcquisitionElement& element = AcquisitionOf(*filer);
        element.WriteAcquisition(refusal.data);
        EXPECT_TRUE(Failed(element, refusal.code, refusal.text));
        EXPECT_FALSE(element.HasFrameBufferData());
        // Only the offset and size of the frame block were cleared, so the sample's count of 3
        // must survive in memory and the size must still be 0.
        EXPECT_EQ(element.GetAttributes()->GetAttribute("pxfbuf_qsize", 0), 3);
        EXPECT_EQ(element.GetAttributes()->GetAttribute("pxfbuf_size", -1), 0);
        Close(*filer);
        EXPECT_EQ(ReadBytes(Scratch()), before);
    }
}

TEST_F(SwliData, VersionOneTakesTheScanDirectionFromTheScanLength) {
    const auto filer = Open("Legacy", SampleWithoutBlocks(1), DataFiler::ReadWrite);
    AcquisitionElement& element = AcquisitionOf(*filer);
    FrameBuffer frames = SampleFrames(8);
    frames.SetScanDirection(ScanDirection::TopDown);
    // Version 1 refuses top-down frames while the sample's own scan length stands. With a length
    // of 0 they are accepted, and they still read as top-down after attr.sign is set to 1. The
    // length must be set before the write, which checks against it.
    element.GetAttributes()->SetAttribute("ScanLength", 0.0);
    element.WriteAcquisition({&frames});
    EXPECT_TRUE(Succeeded(element));
    element.GetAttributes()->SetAttribute("attr.sign", 1);
    FrameBuffer read;
    element.ReadFrameBuffer(read, nullptr);
    EXPECT_EQ(read.GetScanDirection(), ScanDirection::TopDown);
}

TEST_F(SwliData, AMaskPointHasDataWhenItSharesABitWithMaskBits) {
    const Path path = CopyOfSample("swli-4.bin");
    // The mask bits become 0x82. The first two points then hold 0x03, which shares bit 0x02, and
    // 0x80, which reads as the signed value -128. The remaining points hold 0 or 1, share no bit
    // and so have no data.
    Corrupt(path, 396, "\x82");
    Corrupt(path, 2504, "\x03\x80");
    const auto filer = Open("Legacy", path);
    EXPECT_TRUE(SameValues(Map(AcquisitionOf(*filer), "Mask"), MakeIntMatrix(sampleWindow, [](int row, int column) {
                               return row == 0 && column < 2 ? std::optional(column == 0 ? 3.0 : -128.0) : std::nullopt;
                           })));
}

TEST_F(SwliData, ADamagedHeaderIsReportedAndNeverSaved) {
    using enum StatusCode;
    // atOpen is the status of the filer after opening, atRead that of the element after reading
    // frames. Faults that opening detects leave no item to read; the others appear only at the
    // read. For example, 4 frames need 336 bytes where the block has 252.
    const struct {
        int version;
        std::size_t offset;
        std::string bytes;
        int atOpen, atRead;
        const char* text;
    } cases[] = {
        {1, 0, "\x9E\x95\x57\x0B", InvalidContent, NoSuchItem, "little-endian"},
        {4, 0, "\xA1\x95\x57\x0B", InvalidContent, NoSuchItem, "little-endian"},
        {1, 0, "\x0B\x57\x95\xA1", ShortRead, NoSuchItem, ""},
        {2, 60, "\xFF\xFF\xFF\xFF", InvalidContent, NoSuchItem, "pxfbuf_offs = -1"},
        {2, 60, "\x00\x00\x03\xEB"s, InvalidContent, NoSuchItem, "pxfbuf_offs = 1003, which is inside the header"},
        {4, 392, "\xFE\xFF\xFF\xFF", InvalidContent, NoSuchItem, "mask_size = -2"},
        {4, 132, "\xF9\xFF\xFF\xFF", InvalidContent, NoSuchItem, "6 x -7"},
        {4, 208, "\xFF\xFF\xFF\xFF", InvalidContent, NoSuchItem, "-1 x 6 x 7"},
        {4, 212, "\x01", InvalidContent, NoSuchItem, "12 bits in 1 bytes"},
        {3, 212, "\x02", InvalidContent, NoSuchItem, "8 bits in 2 bytes"},
        {4, 216, "\x0B", Success, ReadFailed, ""},
        {4, 200, "\x00\x00"s, Success, NoSuchItem, ""},
        {4, 208, "\x04", Success, InvalidContent, ""},
        {4, 208, "\xFF\xFF\xFF\x7F", Success, ShortRead, ""},
        {4, 200, "\xFF\xFF\xFF\x7F", Success, ShortRead, ""},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(&damage - cases);
        const Path path = CopyOfSample(SampleName(damage.version));
        Corrupt(path, damage.offset, damage.bytes);
        const std::string before = ReadBytes(path);

        const auto filer = NewFiler("Legacy");
        // Open returns true even for a damaged header, so the fault has to be taken from the
        // status.
        EXPECT_TRUE(filer->Open(path.wstring(), DataFiler::ReadWrite));
        EXPECT_TRUE(Failed(*filer, damage.atOpen, damage.text));
        AcquisitionElement& element = AcquisitionOf(*filer);
        FrameBuffer frames;
        element.ReadFrameBuffer(frames, nullptr);
        EXPECT_TRUE(Failed(element, damage.atRead));
        // Tried only where opening failed: the write must be refused, or closing could save a
        // header that was never understood.
        if (damage.atOpen != StatusCode::Success) {
            element.WriteAcquisition({.mask = &mask});
            EXPECT_TRUE(Failed(element, StatusCode::NotPresent));
        }
        Close(*filer);
        EXPECT_EQ(ReadBytes(path), before);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
