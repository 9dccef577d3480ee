// Another writer of the same file, in this process or another, through every format of the family: a write goes
// only into the file as this filer last saw it, and otherwise fails and leaves the other writer's work as it was.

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

TEST_P(OtherWriters, OfTwoCreatorsOfOnePathOnlyTheFirstToWriteDoes) {
    ExpectFirstWriteRefused(
        [&](const Path& path) { WriteSurface(GetParam(), path, SampleSurface(2e-9, 0, Window2D(0, 0, 7, 6), false)); });
    EXPECT_TRUE(
        SameValues(ReadSurface(GetParam(), Scratch()), SampleSurface(2e-9, 0, Window2D(0, 0, 7, 6), false), 1e-9));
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
    auto* const element =
        dynamic_cast<MeasurementElement*>(filer->CreateElement("Measurement", DataElementCategory::Measurement));
    ASSERT_NE(element, nullptr);
    element->WriteMeasurement(&atOrigin, noIntensity, nullptr);
    EXPECT_TRUE(Succeeded(*element));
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

TEST_F(CreateInAnotherThread, WaitsUntilTheWriterHasEndedItsStep) {
    // A filer appends a member. When it holds the lock, another filer creates the file anew in another thread: its
    // cut waits until the append is done, and the file then holds the creator's measurement alone.
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const auto appender = OpenOwnFiler("Legacy", path, DataFiler::ReadWrite);
    std::mutex mutex;
    std::condition_variable changed;
    bool creatorWaits = false;
    bool creatorOpened = false;
    std::unique_ptr<DataFiler> creator;
    std::thread creating;
    const std::thread::id appending = std::this_thread::get_id();
    bool armed = true;
    const FileHook hook([&](Moment moment, const std::string& /*path*/) {
        if (moment == Moment::Waiting && std::this_thread::get_id() != appending) {
            const std::lock_guard lock(mutex);
            creatorWaits = true;
            changed.notify_all();
        }
        if (moment != Moment::Locked || std::this_thread::get_id() != appending || !std::exchange(armed, false)) return;
        creating = std::thread([&] {
            std::unique_ptr<DataFiler> filer = NewOwnFiler("Legacy");
            filer->Open(path.wstring(), DataFiler::Create);
            const std::lock_guard lock(mutex);
            creator = std::move(filer);
            creatorOpened = true;
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return creatorWaits || creatorOpened; });
    });

    SequenceElement& sequence = SequenceOf(*appender);
    const DoubleMatrix2D member = SampleSurface(1e-9, 5);
    MeasurementElement& element = NewMeasurement(*appender, &sequence);
    element.WriteMeasurement(&member, noIntensity, nullptr);
    EXPECT_TRUE(Succeeded(element));
    creating.join();
    Close(*appender);

    ASSERT_TRUE(creator);
    ASSERT_TRUE(Succeeded(*creator));
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);
    auto* const created =
        dynamic_cast<MeasurementElement*>(creator->CreateElement("Measurement", DataElementCategory::Measurement));
    ASSERT_NE(created, nullptr);
    created->WriteMeasurement(&surface, noIntensity, nullptr);
    ASSERT_TRUE(Succeeded(*created));
    Close(*creator);
    const auto reader = Open("Legacy", path);
    EXPECT_EQ(reader->GetElement(DataElementCategory::Sequence), nullptr);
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
