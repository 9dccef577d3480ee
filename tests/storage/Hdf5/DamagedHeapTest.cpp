/*
 * Overwrites references into an HDF5 global heap, or the heap objects themselves, and checks that
 * each damage shows in the status or as a missing attribute. The references are found by searching
 * the raw bytes for texts of unusual length. A second test updates a file with 4-byte addresses
 * and lengths behind a user block.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

class Hdf5DamagedHeap : public ContainerTest {
protected:
    static std::string Encoded(std::uint64_t number, std::size_t width) {
        return std::string(reinterpret_cast<const char*>(&number), width);
    }

    /// Where the file refers to the only text of that length in its first heap collection.
    static std::size_t ReferenceTo(const std::string& bytes, const std::string& text) {
        // A reference holds 4 bytes of length, 8 of collection address and 4 of object index,
        // hence the offsets 4 and 12 in the cases.
        return bytes.find(Encoded(text.size(), 4) + Encoded(bytes.find("GCOL"), 8));
    }

    const std::string name_ = std::string(21, 'n');
    const std::string note_ = std::string(23, 'v');
};

TEST_F(Hdf5DamagedHeap, NoReferenceIsFollowedOutOfItsObject) {
    const Filer filer = Create();
    filer->ClearCompression();
    filer->CreateElement(name_, DataElementCategory::Measurement);
    filer->GetDataAttributes()->SetAttribute("Note", note_);
    Close(*filer);
    const std::string sound = ReadBytes(Scratch());
    const std::size_t row = ReferenceTo(sound, name_);
    const std::size_t attribute = ReferenceTo(sound, note_);

    struct Case {
        std::size_t offset;
        std::string bytes;
        int openCode;
    };
    // Copying the 16 bytes at `row` over the reference before it makes two references share one
    // object. A heap object's header is the 16 bytes before its text, with the size in the last 8.
    const std::vector<Case> cases = {
        {attribute, Encoded(1, 4), 0},
        {attribute, Encoded(0xF0000000, 4), 0},
        {attribute + 4, Encoded(std::uint64_t{1} << 62, 8), 0},
        {attribute + 12, Encoded(0x7000000, 4), 0},
        {row, Encoded(2, 4), 35},
        {row + 12, Encoded(999, 4), 35},
        {row - 16, sound.substr(row, 16), 35},
        {sound.find(name_) - 8, Encoded(1 << 30, 8), 35},
        {sound.find(name_) - 16, std::string(16, '\0'), 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases.data());
        WriteBytes(Scratch(), sound);
        Corrupt(Scratch(), c.offset, c.bytes);
        // `Open` answers true in every case: damage to the row shows in the status, damage to the
        // attribute only as its absence.
        ASSERT_TRUE(filer->Open(Scratch().wstring(), DataFiler::ReadWrite));
        EXPECT_TRUE(Failed(*filer, c.openCode, c.openCode != 0 ? "damaged" : ""));
        if (c.openCode == 0) {
            EXPECT_FALSE(filer->GetDataAttributes()->HasAttribute("Note"));
        }
        Close(*filer);
    }
}

TEST_F(Hdf5DamagedHeap, ASoundFileOfAnotherEncodingPasses) {
    const hid_t creation = H5Pcreate(H5P_FILE_CREATE);
    H5Pset_sizes(creation, 4, 4);
    H5Pset_userblock(creation, 1024);
    H5Fclose(H5Fcreate(Scratch().c_str(), H5F_ACC_TRUNC, creation, H5P_DEFAULT));
    H5Pclose(creation);
    // Stays open during the update below and is read last, so files of both encodings are in use
    // at once.
    const Filer other = Open("HDF5", SamplePath("container-measurement.h5"));

    const Filer filer = OpenToUpdate();
    NewMeasurement(*filer).WriteDoubleMatrix("Surface", SampleSurface());
    Reopen(*filer);
    DoubleMatrix2D surface;
    MeasurementOf(*filer).ReadSurface(surface, nullptr);
    EXPECT_TRUE(SameValues(surface, SampleSurface()));
    Close(*filer);
    MeasurementOf(*other).ReadSurface(surface, nullptr);
    EXPECT_TRUE(SameValues(surface, SampleSurface(), 1e-20));
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
