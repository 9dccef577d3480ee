// Another writer of the same file, in this process or another, through every format of the family: a write goes
// only into the file as this filer last saw it, and otherwise fails and leaves the other writer's work as it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/OwnFilers.h"
#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using Moment = Storage::File::Moment;

constexpr int changedByOthers = StatusCode::WriteFailed;
constexpr std::string_view changedByOthersText = "Another writer has changed the file";
constexpr double phaseStep = sampleFringe / 32768;

/// Writes `surface` as a new measurement of `filer`, which must take it.
void WriteNewMeasurement(DataFiler& filer, const DoubleMatrix2D& surface) {
    auto* const element =
        dynamic_cast<MeasurementElement*>(filer.CreateElement("Measurement", DataElementCategory::Measurement));
    ASSERT_NE(element, nullptr);
    element->WriteMeasurement(&surface, noIntensity, nullptr);
    EXPECT_TRUE(Succeeded(*element));
}

class OtherWriters : public StorageTest, public testing::WithParamInterface<const char*> {
protected:
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);

    /// A created file that the other writer has changed before this filer's first write, which must fail.
    void ExpectFirstWriteRefused(const std::function<void(const Path&)>& change) {
        const Path path = Scratch();
        const auto late = OpenOwnFiler(GetParam(), path, DataFiler::Create);
        change(path);
        const std::string othersBytes = ReadBytes(path);
        auto* const element =
            dynamic_cast<MeasurementElement*>(late->CreateElement("Measurement", DataElementCategory::Measurement));
        ASSERT_NE(element, nullptr);
        element->WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Failed(*element, changedByOthers, changedByOthersText));
        late->Close();
        EXPECT_EQ(ReadBytes(path), othersBytes);
    }
};

INSTANTIATE_TEST_SUITE_P(, OtherWriters, testing::ValuesIn(fixedHeaderFormats));

TEST_P(OtherWriters, OfTwoCreatorsOfOnePathTheSecondIsRefusedWhileTheFirstHasItOpen) {
    // Before and after the first creator's write: the second would cut what the first has written. Not every format
    // keeps a window's place.
    const DoubleMatrix2D atOrigin = SampleSurface(1e-9, 0, Window2D(0, 0, 7, 6), false);
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "after the first write" : "before it");
        const Path path = Scratch();
        std::filesystem::remove(path);
        const auto first = OpenOwnFiler(GetParam(), path, DataFiler::Create);
        if (written) WriteNewMeasurement(*first, atOrigin);
        const std::string firstsBytes = ReadBytes(path);
        const auto second = NewOwnFiler(GetParam());
        second->Open(path.wstring(), DataFiler::Create);
        EXPECT_TRUE(Failed(*second, StatusCode::NotOpen, "Another filer has the file open"));
        EXPECT_EQ(ReadBytes(path), firstsBytes);
        if (!written) WriteNewMeasurement(*first, atOrigin);
        Close(*first);
        EXPECT_TRUE(SameValues(ReadSurface(GetParam(), path), atOrigin, 1e-9));
    }
}

TEST_P(OtherWriters, AFileThatAnotherProgramLengthenedTakesNoWrite) {
    ExpectFirstWriteRefused([](const Path& path) { WriteBytes(path, "x"); });
}

TEST_P(OtherWriters, APathThatNamesAnotherFileNowTakesNoWrite) {
    // Renamed over, or unlinked and written anew.
    ExpectFirstWriteRefused([&](const Path& path) {
        WriteBytes(Scratch("other"), "other");
        rename(Scratch("other"), path);
    });
    ExpectFirstWriteRefused([&](const Path& path) {
        remove(path);
        WriteBytes(path, "other");
    });
}

TEST_P(OtherWriters, AFilerOpenedByARelativePathStillWritesAfterTheProgramChangesDirectory) {
    const Path path = Scratch();
    const DoubleMatrix2D atOrigin = SampleSurface(1e-9, 0, Window2D(0, 0, 7, 6), false);
    const Path start = std::filesystem::current_path();
    std::filesystem::current_path(path.parent_path());
    const auto filer = OpenOwnFiler(GetParam(), path.filename(), DataFiler::Create);
    std::filesystem::current_path(start);
    WriteNewMeasurement(*filer, atOrigin);
    Close(*filer);
    EXPECT_TRUE(SameValues(ReadSurface(GetParam(), path), atOrigin, 1e-9));
}

TEST_P(OtherWriters, AMissingPathThatAnotherFilerCreatesMeanwhileIsNotCut) {
    // The other filer creates the file between this one's look at the path and its opening.
    const Path path = Scratch();
    bool armed = true;
    const FileHook hook([&](Moment moment, const std::string& /*path*/) {
        if (moment == Moment::Opening && std::exchange(armed, false)) WriteSurface(GetParam(), path, surface);
    });
    const auto late = OpenOwnFiler(GetParam(), path, DataFiler::ReadWriteOrCreate);
    ASSERT_FALSE(armed);
    const std::string othersBytes = ReadBytes(path);
    ASSERT_FALSE(othersBytes.empty());
    Close(*late);
    EXPECT_EQ(ReadBytes(path), othersBytes);
}

using CreateInAnotherThread = StorageTest;

TEST_F(CreateInAnotherThread, WaitsUntilAnotherProgramHasEndedItsStep) {
    // Another program, which holds no writer's lock, is within a step when a filer creates the file anew in another
    // thread: the cut waits until the step is done.
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const std::string before = ReadBytes(path);
    const int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &whole), 0);

    std::mutex mutex;
    std::condition_variable changed;
    bool creatorWaits = false;
    const FileHook hook([&](Moment moment, const std::string& /*path*/) {
        if (moment != Moment::Waiting) return;
        const std::lock_guard lock(mutex);
        creatorWaits = true;
        changed.notify_all();
    });
    std::unique_ptr<DataFiler> creator = NewOwnFiler("Legacy");
    std::thread creating([&] { creator->Open(path.wstring(), DataFiler::Create); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return creatorWaits; });
    }
    EXPECT_EQ(ReadBytes(path), before);
    close(other);
    creating.join();

    ASSERT_TRUE(Succeeded(*creator));
    EXPECT_EQ(std::filesystem::file_size(path), 0U);
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);
    WriteNewMeasurement(*creator, surface);
    Close(*creator);
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", path), surface, phaseStep));
}

using OpenDuringAnAppend = StorageTest;

TEST_F(OpenDuringAnAppend, AMemberThatTheOtherWriterCompletesBeforeTheScanReadsItTakesAppendsAndEdits) {
    // This filer opens while another writer is halfway through its fourth member, which it completes before the
    // scan's first read.
    const Path path = CopyOfSample("classic-2-sequence.bin");
    {
        const auto other = OpenOwnFiler("Legacy", path, DataFiler::ReadWrite);
        const DoubleMatrix2D member = SampleSurface(1e-9, 4);
        NewMeasurement(*other, &SequenceOf(*other)).WriteMeasurement(&member, noIntensity, nullptr);
        Close(*other);
    }
    const std::string whole = ReadBytes(path);
    WriteBytes(path, whole.substr(0, whole.size() - 100));
    int locks = 0;
    const FileHook hook([&](Moment moment, const std::string& /*path*/) {
        if (moment == Moment::Locked && ++locks == 1) WriteBytes(path, whole);
    });
    const auto filer = OpenOwnFiler("Legacy", path, DataFiler::ReadWrite);
    SequenceElement& sequence = SequenceOf(*filer);
    ASSERT_EQ(sequence.GetCount(), 4);
    const DoubleMatrix2D member = SampleSurface(1e-9, 5);
    MeasurementElement& appended = NewMeasurement(*filer, &sequence);
    appended.WriteMeasurement(&member, noIntensity, nullptr);
    EXPECT_TRUE(Succeeded(appended));
    sequence.GetElement(0)->GetAttributes()->SetAttribute("attr.comment", std::string("edited"));
    Close(*filer);
    const auto reader = Open("Legacy", path);
    EXPECT_EQ(SequenceOf(*reader).GetCount(), 5);
    EXPECT_EQ(SequenceOf(*reader).GetElement(0)->GetAttributes()->GetAttribute("attr.comment", std::string()),
              "edited");
}

using WriteOnlyFile = StorageTest;

TEST_F(WriteOnlyFile, AHeaderThatCannotBeReadBackIsNotChangedInPlace) {
    // Its owner may write the file but not read it, so another writer's header of the same size could not be told
    // from this filer's own.
    const Path path = Scratch();
    WriteBytes(path, "");
    constexpr unsigned nobody = 65534;
    ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(path.c_str(), S_IWUSR), 0);
    ASSERT_EQ(chmod(path.parent_path().c_str(), S_IRWXU | S_IRWXG | S_IRWXO), 0);
    ExpectInFreshProcess([&] {
        ASSERT_EQ(setgid(nobody), 0);
        ASSERT_EQ(setuid(nobody), 0);
        const auto filer = OpenOwnFiler("Legacy", path, DataFiler::Create);
        const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);
        auto* const element =
            dynamic_cast<MeasurementElement*>(filer->CreateElement("Measurement", DataElementCategory::Measurement));
        ASSERT_NE(element, nullptr);
        element->WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Succeeded(*element));
        element->GetAttributes()->SetAttribute("attr.comment", std::string("later"));
        filer->Close();
        EXPECT_TRUE(Failed(*filer, StatusCode::WriteFailed, "cannot be read here"));
    });
    EXPECT_EQ(Open("Legacy", path)
                  ->GetElement(DataElementCategory::Measurement)
                  ->GetAttributes()
                  ->GetAttribute("attr.comment", std::string("?")),
              "");
}

using FileLocks = ScratchTest;

TEST_F(FileLocks, ALockThatTheSystemRefusesFailsWithAStatus) {
    // Refused, not granted: the file is open for reading only.
    WriteBytes(Scratch(), "bytes");
    Storage::File file(Scratch().string(), Storage::File::Mode::Read);
    try {
        const Storage::File::ExclusiveLock lock(file);
        ADD_FAILURE() << "The lock was taken";
    } catch (const Storage::Failure& failure) {
        EXPECT_EQ(failure.GetStatus().GetCode(), StatusCode::WriteFailed);
        EXPECT_THAT(failure.what(), testing::HasSubstr("could not be locked"));
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
