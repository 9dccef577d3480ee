/*
 * Limits how much can be written to disk and checks that a container is then either complete or
 * left as it was, with the failure reported. Two tests raise the limit in small steps until a
 * whole measurement fits, so that the write breaks off at many different places. The others look
 * at a single failing write and at a rewrite of a large item. AddMeasurement does one complete
 * attempt, and ExpectMembers confirms the result through a separate reader.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

class Hdf5FullDisk : public ContainerTest {
protected:
    /// Adds a measurement to the file's sequence, and answers the code of the first step that failed.
    int AddMeasurement(std::uint32_t access, std::uint64_t limit) const {
        // Declared before the filer and so destroyed after it: the limit also holds for whatever
        // the filer's destructor does.
        const DiskLimit disk(limit);
        const Filer filer = NewFiler("HDF5");
        if (!filer->Open(Scratch().wstring(), access)) return Code(*filer);
        // A created file has no sequence yet; an extended one gets the measurement appended to the
        // sequence it has.
        MeasurementElement& element =
            NewMeasurement(*filer, access == DataFiler::Create ? &NewSequence(*filer) : &SequenceOf(*filer));
        element.GetAttributes()->SetAttribute("Operator", std::string("Ada"));
        element.WriteMeasurement(&surface_, &frames_, nullptr);
        const int written = Code(element);
        filer->Close();
        EXPECT_TRUE(written == 0 || Code(*filer) == 39) << "a failed write is reported by Close too";
        return Code(*filer);
    }

    void ExpectMembers(int count) const {
        const Filer filer = OpenToRead();
        ASSERT_EQ(SequenceOf(*filer).GetCount(), count);
        DoubleMatrix2D read;
        // The last member is the one added, so this proves that its data arrived and not just its
        // entry.
        SequenceOf(*filer).GetElement(count - 1)->ReadDoubleMatrix("Surface", read, nullptr);
        EXPECT_TRUE(SameValues(read, surface_));
    }

    DoubleMatrix2D surface_ = SampleSurface(1e-9, 0, {0, 0, 40, 30});
    FrameBuffer frames_ = SampleFrames(12);
};

TEST_F(Hdf5FullDisk, ANewFileIsCompleteOrReportedAndEmpty) {
    std::uint64_t limit = 0;
    // The limit grows only after a failure, so the loop ends with the first limit that suffices.
    for (int code = 0; (code = AddMeasurement(DataFiler::Create, limit)) != 0; limit += 173) {
        ASSERT_THAT(code, testing::AnyOf(19, 39)) << limit;
        ASSERT_EQ(file_size(Scratch()), 0U) << limit;
    }
    // At least 58 limits must have failed, as 58 * 173 = 10034 is the first step above 10000;
    // otherwise the loop would prove little.
    EXPECT_GT(limit, 10000U);
    ExpectMembers(1);
}

TEST_F(Hdf5FullDisk, AFileThatIsExtendedStaysAsItWas) {
    UseSample("container-sequence.h5");
    const std::string before = ReadBytes(Scratch());
    std::uint64_t limit = 0;
    for (int code = 0; (code = AddMeasurement(DataFiler::ReadWrite, limit)) != 0; limit += 311) {
        ASSERT_EQ(code, 39) << limit;
        // Unchanged bytes also mean that each attempt starts from the same file as the one before.
        ASSERT_TRUE(ReadBytes(Scratch()) == before) << limit;
    }
    EXPECT_GT(limit, before.size());
    ExpectMembers(4);
}

TEST_F(Hdf5FullDisk, TheWriteThatFailsSaysSoAndLinksNothing) {
    const Filer filer = CreateToUpdate();
    // Compressed, 20 MiB of the same letter could shrink below the limit of 1 MiB, and the write
    // would not fail.
    filer->ClearCompression();
    DataElement& element = NewMeasurement(*filer);
    element.WriteDoubleMatrix("Surface", surface_);
    const std::string large(20 << 20, 'x');
    {
        const DiskLimit disk(1 << 20);
        element.WriteData("Large", large.data(), large.size());
    }
    EXPECT_TRUE(Failed(element, 39, "File too large"));
    EXPECT_FALSE(element.HasData("Large"));
    element.WriteData("Small", "x", 1);
    // The limit is gone by now, but the failure sticks: later writes are refused with the same
    // code, while stored data can still be read.
    EXPECT_EQ(Code(element), 39);
    DoubleMatrix2D read;
    element.ReadDoubleMatrix("Surface", read, nullptr);
    EXPECT_TRUE(SameValues(read, surface_));
    // The first Open reports the failure of the file being left and opens nothing; having reported
    // it, the filer can be used again.
    EXPECT_FALSE(filer->Open(Scratch("next").wstring(), DataFiler::Create));
    EXPECT_EQ(Code(*filer), 39);
    EXPECT_TRUE(filer->Open(Scratch("next").wstring(), DataFiler::Create));
}

TEST_F(Hdf5FullDisk, ARewriteTooLargeToWaitInMemoryArrives) {
    const Filer filer = Create();
    filer->ClearCompression();
    std::string bytes(21'000'001, 'a');
    NewMeasurement(*filer).WriteData("Large", bytes.data(), bytes.size());
    Reopen(*filer, DataFiler::ReadWrite);
    // Changes 20980 bytes spread over the whole length, so that a mixture of old and new content
    // cannot pass as equal.
    for (std::size_t i = 0; i < bytes.size(); i += 1001) bytes[i] = static_cast<char>(i);
    MeasurementOf(*filer).WriteData("Large", bytes.data(), bytes.size());
    // The first pass reads in the session that did the rewrite, the second after reopening the
    // file.
    for (int pass = 0; pass < 2; ++pass) {
        std::string read(bytes.size(), '\0');
        MeasurementOf(*filer).ReadData("Large", read.data(), read.size());
        EXPECT_TRUE(read == bytes) << pass;
        Reopen(*filer);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
