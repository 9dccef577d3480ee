// What all fixed-header formats share, seen through the one that uses all of it.

#include <future>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;
using FixedHeader = StorageTest;
using Category = DataElementCategory;

constexpr double step = sampleFringe / 32768;

// The index must be below the sequence's count, because the pointer is dereferenced unchecked. An
// element of another class makes the reference cast throw std::bad_cast, which fails the test.
MeasurementElement& Member(SequenceElement& sequence, int index) {
    return dynamic_cast<MeasurementElement&>(*sequence.GetElement(index));
}

TEST_F(FixedHeader, TheAccessModeDecidesWhatOpenDoes) {
    const struct {
        std::uint32_t access;
        bool exists;
        int code;
        bool readable, writable, keepsContent;
    } cases[] = {
        {DataFiler::ReadOnly, true, StatusCode::Success, true, false, true},
        {DataFiler::Create, true, StatusCode::Success, false, true, false},
        {DataFiler::ReadWriteOrCreate, true, StatusCode::Success, true, true, true},
        {DataFiler::ReadWrite, true, StatusCode::Success, true, true, true},
        {DataFiler::ReadWriteOrCreate, false, StatusCode::Success, false, true, false},
        {DataFiler::ReadOnly, false, StatusCode::NotPresent, false, false, false},
        {DataFiler::ReadWrite, false, StatusCode::NotPresent, false, false, false},
        {4, true, StatusCode::InvalidArgument, false, false, true},
    };
    // One filer serves all the rows, so state left by an earlier Open, a refused one included,
    // would show in the next row.
    const auto filer = NewFiler("Legacy");
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.access);
        filer->Close();
        const Path path = CopyOfSample("classic-1.bin");
        if (!expected.exists) remove(path);
        EXPECT_EQ(filer->Open(path.wstring(), expected.access), expected.code == 0);
        EXPECT_EQ(Code(*filer), expected.code);
        EXPECT_EQ(filer->IsReadable(), expected.readable);
        EXPECT_EQ(filer->IsWritable(), expected.writable);
        // A refused Open must not create the file: ReadWrite on a missing path leaves it missing,
        // whereas ReadWriteOrCreate brings it into being.
        EXPECT_EQ(exists(path), expected.exists || expected.code == 0);
        // Create empties an existing file at once, so the sample's bytes are gone before anything
        // is written. An unknown mode such as 4 is refused before the file is touched.
        EXPECT_EQ(exists(path) && !is_empty(path), expected.keepsContent);
    }
    // The missing directory makes the system call fail with error 2, no such file or directory.
    // Create reports this as NotOpen, not as the NotPresent that the reading modes give for a
    // missing file.
    EXPECT_FALSE(filer->Open(Scratch("no/such/directory").wstring(), DataFiler::Create));
    EXPECT_TRUE(Failed(*filer, StatusCode::NotOpen, "Error Number: 2Message: "));
    EXPECT_EQ(filer->CreateElement("Part", Category::Measurement), nullptr);
    EXPECT_TRUE(Failed(*filer, StatusCode::NotOpen));
}

TEST_F(FixedHeader, AFilerReopensItsOwnFileByTheNameThatItAnswers) {
    const Path path = CopyOfSample("classic-1.bin");
    const auto filer = Open("Legacy", path);
    // The name comes from the filer that is being reopened, so it has to survive the closing of
    // the current file inside Open.
    EXPECT_TRUE(filer->Open(filer->GetFileName(), DataFiler::ReadWrite));
    EXPECT_TRUE(Succeeded(*filer));
    EXPECT_EQ(filer->GetFileName(), path.wstring());
}

TEST_F(FixedHeader, AHeaderThatCannotBeSavedFailsTheCloseOrTheOpenThatCloses) {
    for (const bool reopen : {false, true}) {
        const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
        NewMeasurement(*filer);
        // A member's header takes 834 bytes, so this limit is one byte short of letting it be
        // stored whole.
        const DiskLimit limit(833);
        if (reopen) {
            // The sample itself could be opened; the call fails because it first has to close the
            // current file, whose header does not fit.
            EXPECT_FALSE(filer->Open(SamplePath("classic-1.bin").wstring(), DataFiler::ReadOnly));
        } else {
            filer->Close();
        }
        EXPECT_TRUE(Failed(*filer, StatusCode::WriteFailed, "Entire header not written"));
        // The failed save still ends the session: the tree is gone, and no part of the header
        // stays in the file.
        EXPECT_EQ(filer->GetMetaDataRoot(), nullptr);
        EXPECT_EQ(ReadBytes(Scratch()), "");
    }
}

TEST_F(FixedHeader, TheScanGathersMeasurementsInASequenceAtEveryOpen) {
    const auto filer = Open("Legacy", SamplePath("classic-1.bin"));
    // Opening over an open file drops the result of the first scan, so the elements counted below
    // all come from the second file.
    filer->Open(SamplePath("classic-2-sequence.bin").wstring(), DataFiler::ReadOnly);
    ASSERT_TRUE(Succeeded(*filer));
    EXPECT_EQ(filer->GetElementCount(), 2);
    EXPECT_EQ(filer->GetDataElementCategories(), 1);

    SequenceElement& sequence = SequenceOf(*filer);
    ASSERT_EQ(sequence.GetCount(), 3);
    // The first member is also an element that the filer answers by name, and the lookup ignores
    // case. An index equal to the count gives null.
    EXPECT_EQ(sequence.GetElement(0), filer->GetElement("measurement 1"));
    EXPECT_EQ(sequence.GetElement(3), nullptr);
    // The third member is called Measurement 4, so the number in a name says nothing about a
    // member's index.
    const char* const names[] = {"Measurement 1", "Measurement 2", "Measurement 4"};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(Member(sequence, index).GetName(), names[index]);
        DoubleMatrix2D surface;
        Member(sequence, index).ReadSurface(surface, nullptr);
        // The tolerance is 1/250 of the step / 4 given to SampleSurface, so heights that are off
        // by even one such step fail. The index selects a different surface for each member, which
        // catches a read of the wrong one.
        EXPECT_TRUE(SameValues(surface, SampleSurface(step / 4, index), step / 1000));
    }

    DataContext context;
    // A sequence has no attributes of its own to build a context from and fails, while the filer
    // succeeds below with the lateral resolution of the first member.
    sequence.GetDataContext(context, false, false);
    EXPECT_TRUE(Failed(sequence, StatusCode::General, "Data Attributes object is NULL"));
    filer->GetDataContext(context);
    EXPECT_TRUE(Succeeded(*filer));
    EXPECT_TRUE(context.GetWindow()->Contains(sampleWindow));
    EXPECT_TRUE(context.GetDataAttributes()->HasProperty("attr.comment"));
    EXPECT_EQ(context.GetLateralResolution()->GetValue(),
              Member(sequence, 0).GetAttributes()->GetAttribute("attr.lateral_res", 0.0));

    // The host's edits of the tree are the sequence's.
    filer->GetMetaDataRoot()->GetLink("Sequence")->GetTargetNode()->RemoveLink("Rest");
    // Removing the one link drops the count from 3 to 1: the first member does not hang on it, the
    // other two do. The sequence object was fetched before the edit, so it has to follow the tree
    // as it stands now.
    EXPECT_EQ(sequence.GetCount(), 1);
}

TEST_F(FixedHeader, ANewElementOfAnExistingFileGoesToItsEnd) {
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const std::string before = ReadBytes(path);
    const DoubleMatrix2D surface = SampleSurface();
    auto filer = Open("Legacy", path, DataFiler::ReadWrite);
    MeasurementElement& added = NewMeasurement(*filer, &SequenceOf(*filer));
    // The last argument names the measurement that serves as system error; it must belong to the
    // same filer.
    added.WriteMeasurement(&surface, noIntensity, &MeasurementOf(*filer));
    EXPECT_EQ(added.GetSystemError(), &MeasurementOf(*filer));
    Close(*filer);
    // The new member is only appended: not one byte of the old content may change, the headers of
    // the earlier members included.
    EXPECT_THAT(ReadBytes(path), testing::StartsWith(before));

    filer = Open("Legacy", path);
    DoubleMatrix2D read;
    // The file held members 0 to 2, so the added one is found at index 3 by the scan of the fresh
    // open.
    Member(SequenceOf(*filer), 3).ReadSurface(read, nullptr);
    EXPECT_TRUE(SameValues(read, surface, step));
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(FixedHeader, AFailedAppendLeavesTheFileAsItWasAndCloseAddsTheMemberWithoutData) {
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const std::string before = ReadBytes(path);
    const DoubleMatrix2D surface = SampleSurface();
    const IntMatrix2D intensity = SampleIntensity();
    // The intensity's integers go first, then the surface's heights.
    for (std::size_t room = 0; room < 834 + 2 * 42 + 4 * 42; room += 37) {
        const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
        MeasurementElement& added = NewMeasurement(*filer, &SequenceOf(*filer));
        {
            // The room runs from 0 to 1073 bytes in steps of 37, always short of the 1086 that the
            // append needs: 834 for the header, 84 for 42 intensities of 2 bytes and 168 for 42
            // heights of 4. The write is thus cut in each of the three parts.
            const DiskLimit limit(before.size() + room);
            added.WriteMeasurement(&surface, &intensity, nullptr);
        }
        EXPECT_TRUE(Failed(added, StatusCode::WriteFailed));
        EXPECT_FALSE(added.HasSurfaceData());
        EXPECT_FALSE(added.HasIntensityData());
        EXPECT_EQ(ReadBytes(path), before);
        // The limit ended with its block, so the close has room for the header.
        Close(*filer);
        // As after any refused write, the member's header stays, and the close stores it without data.
        const std::string after = ReadBytes(path);
        ASSERT_EQ(after.size(), before.size() + 834);
        EXPECT_EQ(after.substr(0, before.size()), before);
        const auto reader = Open("Legacy", path);
        EXPECT_FALSE(Member(SequenceOf(*reader), SequenceOf(*reader).GetCount() - 1).HasSurfaceData());
        // Cuts off the 834 bytes that the close added, so that the next round starts from the same
        // file.
        resize_file(path, before.size());
    }
}

TEST_F(FixedHeader, NothingIsAddedWhereTheScanWouldNotFindIt) {
    const std::string sound = ReadBytes(SamplePath("classic-2-sequence.bin"));
    // One file has bytes after its last member, the other lacks the last byte of that member's
    // data. In both, the members no longer end where the file ends, so a member put at the end
    // would be out of the scan's reach.
    for (const std::string& damaged : {sound + "junk", sound.substr(0, sound.size() - 1)}) {
        WriteBytes(Scratch(), damaged);
        const auto filer = NewFiler("Legacy");
        filer->Open(Scratch().wstring(), DataFiler::ReadWrite);
        // The sequence can still be fetched from either file, so only the adding is refused,
        // before any data is offered.
        EXPECT_EQ(filer->CreateElement(&SequenceOf(*filer), "Part", Category::Measurement), nullptr);
        EXPECT_TRUE(Failed(*filer, StatusCode::WriteFailed));
    }
}

TEST_F(FixedHeader, ElementsThatDoNotBelongTogetherAreRefused) {
    const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
    const auto other = Open("Legacy", Scratch("other"), DataFiler::Create);
    MeasurementElement& measurement = NewMeasurement(*filer);
    SequenceElement& sequence = NewSequence(*filer);
    const struct {
        DataElement* parent;
        const char* name;
        std::uint32_t category;
        int code;
    } cases[] = {
        {nullptr, "measurement", Category::Measurement, StatusCode::LinkNameInUse},
        {nullptr, "PART", Category::Measurement, StatusCode::NamePresent},
        {nullptr, "Second", Category::Measurement, StatusCode::CategoryPresent},
        {nullptr, "Scan", Category::Acquisition, StatusCode::InvalidContent},
        {nullptr, "Signal", Category::VolantrixSignal, StatusCode::InvalidContent},
        {&sequence, "Inner", Category::Sequence, StatusCode::InvalidContent},
        {&measurement, "Member", Category::Measurement, StatusCode::WrongClass},
        {&NewSequence(*other), "Member", Category::Measurement, StatusCode::ForeignFiler},
    };
    // Names clash regardless of case, once with a link name and once with an element's name. The
    // other rows use free names, so that their refusal can only come from the category, the
    // parent's class or the parent's filer.
    for (const auto& [parent, name, category, code] : cases) {
        EXPECT_EQ(filer->CreateElement(parent, name, category), nullptr) << name;
        EXPECT_TRUE(Failed(*filer, code)) << name;
    }
    sequence.AddElement(&sequence);
    EXPECT_TRUE(Failed(sequence, StatusCode::NotSupported, "Only Measurement elements"));

    const DoubleMatrix2D surface = SampleSurface();
    // The same rule covers the system error: a measurement of another filer is refused before
    // anything is written.
    measurement.WriteMeasurement(&surface, noIntensity, &NewMeasurement(*other));
    EXPECT_TRUE(Failed(measurement, StatusCode::ForeignFiler));
    // The elements made so far exist only in memory; their headers reach the file at the close.
    EXPECT_EQ(ReadBytes(Scratch()), "");
}

TEST_F(FixedHeader, AReadOnlyFileRefusesEveryChange) {
    const Path path = CopyOfSample("classic-1.bin");
    const auto filer = Open("Legacy", path);
    MeasurementElement& element = MeasurementOf(*filer);
    DataAttributes& attributes = *element.GetAttributes();
    attributes.SetAttribute("Comment", "new");
    EXPECT_TRUE(Failed(attributes, StatusCode::ReadOnly));
    attributes.RemoveAttribute("Comment");
    // Removing reports WriteFailed where setting reports ReadOnly, so a caller cannot test for a
    // single code.
    EXPECT_TRUE(Failed(attributes, StatusCode::WriteFailed, "File not open for writing"));
    element.WriteData("Blob", "x", 1);
    EXPECT_TRUE(Failed(element, StatusCode::ReadOnly));
    filer->SetDataContext(&sampleWindow, nullptr, nullptr);
    EXPECT_TRUE(Failed(*filer, StatusCode::ReadOnly));
    EXPECT_EQ(filer->CreateElement("Series", Category::Sequence), nullptr);
    EXPECT_TRUE(Failed(*filer, StatusCode::ReadOnly));
    Close(*filer);
    // The close must not write either: after all the refused changes the copy still equals the
    // sample byte for byte.
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath("classic-1.bin")));
}

TEST_F(FixedHeader, AnEmptyFileHasTheDefaultContextAndNoCompression) {
    const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
    DataContext context;
    filer->GetDataContext(context);
    EXPECT_EQ(*context.GetWindow(), Window2D(0, 0, 480, 640));
    EXPECT_EQ(context.GetLateralResolution()->GetValue(), -1.0);
    filer->SetCompression("Deflate", "9");
    // Even after a compression has been set, the filer lists none, and index 0 answers an empty
    // name.
    EXPECT_EQ(filer->GetCompressionCount(), 0);
    EXPECT_EQ(filer->GetCompressionName(0), "");
    EXPECT_TRUE(Failed(*filer, StatusCode::NotImplemented));
}

TEST_F(FixedHeader, ANumberSetOnATimeFieldCountsAsSeconds) {
    // Only this format stores a whole time record.
    const auto filer = Open("SDF", Scratch(), DataFiler::Create);
    DataAttributes& attributes = *NewMeasurement(*filer).GetAttributes();
    attributes.SetAttribute("modDate", 1247580300.75);
    // The record holds whole seconds, so the fraction .75 is dropped.
    EXPECT_EQ(attributes.GetAttribute("modDate", TimeStampRecord{}).time, 1247580300);
    // A 16-bit negative number must keep its sign when it is widened: -7 stays -7 and does not
    // become 65529.
    attributes.SetAttribute("modDate", std::int16_t{-7});
    EXPECT_EQ(attributes.GetAttribute("modDate", TimeStampRecord{}).time, -7);
}

TEST_F(FixedHeader, ATypedReadChecksItemTypeAndUnits) {
    const auto filer = Open("Legacy", SamplePath("classic-1.bin"));
    MeasurementElement& element = MeasurementOf(*filer);
    IntMatrix2D integers;
    // A missing name and a wrong item type give different codes: there is no Mask, while Surface
    // exists but does not hold an integer matrix.
    element.ReadIntMatrix("Mask", integers, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::NoSuchItem, "Mask"));
    element.ReadIntMatrix("Surface", integers, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::WrongDataType, "Surface"));

    DoubleMatrix2D surface;
    // Without units the values arrive as the stored integers, which is why they are compared with
    // a surface of scale 1.0. Item names ignore case here too.
    surface.GetZUnitManager().SetConverter(new NoUnitsConverter);
    element.ReadDoubleMatrix("SURFACE", surface, nullptr);
    EXPECT_TRUE(SameValues(surface, SampleSurface(1.0)));
    // A converter for angles cannot scale heights, and the read reports that through the element's
    // status. A null converter is answered with an exception instead, so callers have to expect
    // both ways of failing.
    surface.GetZUnitManager().SetConverter(new AngleConverter);
    element.ReadSurface(surface, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::UnsuitableConverter, "Z unit converter"));
    surface.GetZUnitManager().SetConverter(nullptr);
    EXPECT_THROW(element.ReadSurface(surface, nullptr), std::invalid_argument);
}

TEST_F(FixedHeader, RawReadsGiveTheStoredBytesOrNone) {
    const Path path = CopyOfSample("classic-1.bin");
    // The heights come after the 834 bytes of header and the 84 of intensity, 42 values of 2
    // bytes. What remains is 168 bytes, 42 heights of 4.
    const std::string stored = ReadBytes(path).substr(834 + 84);
    const auto filer = Open("Legacy", path);
    MeasurementElement& element = MeasurementOf(*filer);
    std::string buffer(element.GetSurfaceDataSize(), '\0');
    // The size has to match exactly; a buffer one byte short is refused and not partly filled.
    element.ReadSurfaceData(buffer.data(), buffer.size() - 1);
    EXPECT_TRUE(Failed(element, StatusCode::SizeMismatch));
    element.ReadSurfaceData(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, stored);

    // Each row lists the chunk sizes that the chunker asks for, out of 168 bytes. An empty chunk
    // is allowed. Asking for more than is left, even for a size that would overflow a sum, or
    // stopping early at 100, breaks the protocol, but chunks already delivered stay delivered.
    const struct {
        std::vector<std::uint64_t> sizes;
        std::size_t cut;
        int code;
        std::size_t delivered;
    } cases[] = {
        {{100, 0, 68}, 0, StatusCode::Success, 168},
        {{100, UINT64_MAX}, 0, StatusCode::ChunkerProtocol, 100},
        {{100}, 0, StatusCode::ChunkerProtocol, 100},
        {{100, 68}, 1, StatusCode::ShortRead, 100},
    };
    for (const auto& [sizes, cut, code, delivered] : cases) {
        // The file is cut while the filer has it open. Only the last row cuts, and it must stay
        // last because the byte is not restored. The size announced is still 168, so the loss
        // shows only at the second chunk.
        resize_file(path, file_size(path) - cut);
        TestChunker chunker(sizes);
        element.ReadData("Surface", chunker);
        EXPECT_EQ(Code(element), code);
        EXPECT_EQ(chunker.announcedSize, 168);
        EXPECT_EQ(chunker.bytes, stored.substr(0, delivered));
        // The chunker is told of the end exactly once, on success and on failure, with the code
        // that the element reports.
        EXPECT_THAT(chunker.endings, testing::ElementsAre(code));
    }
}

TEST_F(FixedHeader, WrittenFramesReadInAnyWindowAtEveryResolution) {
    // The samples hold 8, 10 and 12 bits; these are the other resolutions.
    const Window2D windows[] = {sampleWindow, {4, 6, 2, 3}, {5, 7, 5, 5}, {2, 4, 3, 3}};
    for (const bool acquisition : {false, true}) {
        for (const int stored : {14, 16}) {
            SCOPED_TRACE(testing::Message() << (acquisition ? "SWLI " : "classic ") << stored);
            const FrameBuffer written = SampleFrames(stored);
            auto filer = Open("Legacy", Scratch(), DataFiler::Create);
            if (acquisition) {
                NewAcquisition(*filer).WriteAcquisition({.frameBuffer = &written});
            } else {
                NewMeasurement(*filer).WriteMeasurement(nullptr, &written, nullptr);
            }
            Close(*filer);
            filer = Open("Legacy", Scratch());
            // Each file holds a single element, so index 0 finds it whether it is a measurement or
            // an acquisition.
            DataElement& element = *filer->GetElement(0);
            for (const Window2D& window : windows) {
                for (const int requested : {8, 10, 12, 14, 16}) {
                    FrameBuffer frames;
                    element.ReadFrameBuffer("FrameBuffer", frames, static_cast<ElementRes>(requested), &window);
                    ASSERT_TRUE(Succeeded(element));
                    // A read raises the resolution but never lowers it: 14 stored bits requested
                    // as 16 come as 16, while 16 requested as 8 stay 16.
                    EXPECT_TRUE(SameFrames(frames, SampleFrames(std::max(stored, requested)), &window))
                        << testing::PrintToString(window) << requested;
                }
            }
        }
    }
}

TEST_F(FixedHeader, APixelAboveItsResolutionSaturatesWhenItIsRaised) {
    // Big-endian 4096 in a 12-bit classic frame; little-endian in a 12-bit version-4 one, and in a 10-bit version-2
    // one, which is big-endian.
    for (const auto& [sample, offset, pixel] : {std::tuple("classic-3-frames.bin", 4096, "\x10\x00"s),
                                                {"swli-4.bin", 2000, "\x00\x10"s},
                                                {"swli-2.bin", 1004, "\x04\x00"s}}) {
        SCOPED_TRACE(sample);
        const Path path = CopyOfSample(sample);
        // The pixels are std::string values because each contains a zero byte, at which a plain C
        // string would end.
        Corrupt(path, offset, pixel);
        const auto filer = Open("Legacy", path);
        DataElement& element = *filer->GetElement(0);
        for (const auto& [resolution, expected] :
             {std::pair(ElementRes::Resolution16, 65535), {ElementRes::Resolution14, 16383}}) {
            FrameBuffer frames;
            element.ReadFrameBuffer("FrameBuffer", frames, resolution, nullptr);
            ASSERT_TRUE(Succeeded(element));
            // Raising shifts the pixel up: 4096 by 4 bits, or 1024 by 6, gives 65536, which would
            // wrap to 0 in 16 bits. It has to stop at the highest value of the requested
            // resolution, 65535 or 16383.
            EXPECT_EQ(frames.GetFrame<std::uint16_t>(0, frames)[0][0], expected);
        }
    }
}

TEST_F(FixedHeader, ThreadsReadTheElementsOfOneFile) {
    const auto filer = Open("Legacy", SamplePath("classic-2-sequence.bin"));
    std::vector<std::future<void>> readers;
    for (int index = 0; index < 3; ++index) {
        // The member is looked up on this thread, and only the reading is concurrent. Futures from
        // std::async wait when destroyed, and readers goes before filer, so no thread outlives the
        // file.
        readers.push_back(std::async(std::launch::async, [&member = Member(SequenceOf(*filer), index), index] {
            for (int round = 0; round < 200; ++round) {
                DoubleMatrix2D surface;
                member.ReadSurface(surface, nullptr);
                ASSERT_TRUE(SameValues(surface, SampleSurface(step / 4, index), step / 1000));
            }
        }));
    }
}

TEST_F(FixedHeader, ThreadsGiveUpOnAFileThatStaysLocked) {
    // The file is locked while a chunker runs.
    struct Holder : TestChunker {
        using TestChunker::TestChunker;
        // Runs the callback in the middle of the read, when the first element's thread holds the
        // lock, and accepts the chunk.
        Status PutChunkData(const void* /*data*/, std::uint64_t /*size*/) override {
            whileLocked();
            return {};
        }
        std::function<void()> whileLocked;
    } holder({168});

    const auto filer = Open("Legacy", SamplePath("classic-2-sequence.bin"));
    MeasurementElement& first = MeasurementOf(*filer);
    MeasurementElement& second = Member(SequenceOf(*filer), 1);
    // Both futures are destroyed at the end of this lambda, which waits for their threads. The
    // read and the close therefore have to give up while the lock is still held; if they waited
    // without limit, the test would hang.
    holder.whileLocked = [&] {
        DoubleMatrix2D surface;
        const auto reading = std::async(std::launch::async, [&] { second.ReadSurface(surface, nullptr); });
        const auto closing = std::async(std::launch::async, [&] { filer->Close(); });
    };
    first.ReadData("Surface", holder);
    EXPECT_TRUE(Succeeded(first));
    EXPECT_TRUE(Failed(second, StatusCode::LockTimeout));
    EXPECT_TRUE(Failed(*filer, StatusCode::LockTimeout));
    // A close that times out leaves the file open, so the filer can still be read and closed
    // later.
    EXPECT_TRUE(filer->IsReadable());
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
