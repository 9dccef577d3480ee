// Another program changes an open container's file: it renames another file over its path, unlinks it and writes
// one anew, swaps the link by which it was opened, cuts or lengthens it. The filer then writes nothing more to any of
// them: its next write and its Close fail, and what the other program left stays as it was.

#include <unistd.h>

#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

constexpr std::string_view changedText = "Another program has changed the file";

/// What another program does to the file at `file`, which the filer opened through the symbolic link `link`;
/// `other` is a path that it may use.
struct Change {
    const char* label;
    std::function<void(const Path& file, const Path& link, const Path& other)> apply;
};

void WriteOtherFile(const Path& path) { WriteBytes(path, ReadBytes(SamplePath("container-measurement.h5"))); }

const std::vector<Change> changes = {
    {"another file renamed over it",
     [](const Path& file, const Path& /*link*/, const Path& other) {
         WriteOtherFile(other);
         std::filesystem::rename(other, file);
     }},
    {"unlinked and written anew",
     [](const Path& file, const Path& /*link*/, const Path& /*other*/) {
         std::filesystem::remove(file);
         WriteOtherFile(file);
     }},
    {"its link swapped",
     [](const Path& /*file*/, const Path& link, const Path& other) {
         WriteOtherFile(other);
         std::filesystem::remove(link);
         std::filesystem::create_symlink(other, link);
     }},
    {"cut by a byte",
     [](const Path& file, const Path& /*link*/, const Path& /*other*/) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
     }},
    {"lengthened by a byte",
     [](const Path& file, const Path& /*link*/, const Path& /*other*/) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) + 1);
     }},
};

class OtherPrograms : public ContainerTest {
protected:
    Path Link() const { return Scratch("link"); }

    /// A filer of the sample sequence, opened through a link to it.
    Filer OpenThroughLink() const {
        UseSample("container-sequence.h5");
        std::filesystem::remove(Link());
        std::filesystem::create_symlink(Scratch(), Link());
        return Open("HDF5", Link(), DataFiler::ReadWrite);
    }

    void Apply(const Change& change) const { change.apply(Scratch(), Link(), Scratch("other")); }

    /// The bytes at the file's path and at the link, which the filer must leave as the change made them.
    std::pair<std::string, std::string> Bytes() const { return {ReadBytes(Scratch()), ReadBytes(Link())}; }

    void AddMember(DataFiler& filer) const {
        MeasurementElement& member = NewMeasurement(filer, &SequenceOf(filer));
        member.WriteMeasurement(&surface_, noIntensity, nullptr);
    }

    const DoubleMatrix2D surface_ = SampleSurface(1e-9, 2, {0, 0, 40, 30});
};

TEST_F(OtherPrograms, AChangeBeforeAWriteFailsItAndTheClose) {
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        const Filer filer = OpenThroughLink();
        SequenceOf(*filer).GetAttributes()->SetAttribute("comment", std::string("edited"));
        Apply(change);
        const auto left = Bytes();

        MeasurementElement& member = NewMeasurement(*filer, &SequenceOf(*filer));
        member.WriteMeasurement(&surface_, noIntensity, nullptr);
        EXPECT_TRUE(Failed(member, StatusCode::WriteFailed, changedText));
        filer->Close();
        EXPECT_TRUE(Failed(*filer, StatusCode::WriteFailed, changedText));
        EXPECT_EQ(Bytes(), left);
        EXPECT_FALSE(std::filesystem::exists(Scratch().string() + "-journal"));
    }
}

TEST_F(OtherPrograms, AChangeBeforeCloseFailsItAndDropsWhatWaits) {
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        const Filer filer = OpenThroughLink();
        AddMember(*filer);
        ASSERT_TRUE(Succeeded(SequenceOf(*filer)));
        SequenceOf(*filer).GetElement(0)->GetAttributes()->SetAttribute("comment", std::string("edited"));
        Apply(change);
        const auto left = Bytes();

        filer->Close();
        EXPECT_TRUE(Failed(*filer, StatusCode::WriteFailed, changedText));
        EXPECT_EQ(Bytes(), left);
        EXPECT_FALSE(std::filesystem::exists(Scratch().string() + "-journal"));
    }
}

TEST_F(OtherPrograms, AFileThatIsLeftAsItWasTakesTheSameSessionWhole) {
    // The same steps without a change, through the link: the checks refuse nothing of the filer's own.
    const Filer filer = OpenThroughLink();
    AddMember(*filer);
    SequenceOf(*filer).GetElement(0)->GetAttributes()->SetAttribute("comment", std::string("edited"));
    Close(*filer);
    const Filer reader = OpenToRead();
    ASSERT_EQ(SequenceOf(*reader).GetCount(), 4);
    EXPECT_EQ(SequenceOf(*reader).GetElement(0)->GetAttributes()->GetAttribute("comment", std::string()), "edited");
    DoubleMatrix2D read;
    SequenceOf(*reader).GetElement(3)->ReadDoubleMatrix("Surface", read, nullptr);
    EXPECT_TRUE(SameValues(read, surface_));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
