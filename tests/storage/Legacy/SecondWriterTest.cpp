#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/storage/Legacy/SwliTest.h"

// Two filers may have one file open for writing. A header that one of them loaded, or wrote, is rewritten in place
// only while the file still holds it; otherwise the write fails and the other writer's work stays.
namespace Vosk::Dodivizod::Tests {
namespace {

constexpr int changedByOthers = 39;
constexpr std::string_view changedByOthersText = "Another writer has changed the file";

/// The first header of a classic or SWLI file, of a sequence's first member if there is one.
DataAttributes& FirstHeader(DataFiler& filer) {
    DataElement* element = filer.GetElement(DataElementCategory::Sequence);
    if (element != nullptr) {
        element = dynamic_cast<SequenceElement&>(*element).GetElement(0);
    } else {
        element = filer.GetElement(DataElementCategory::Measurement);
        if (element == nullptr) element = filer.GetElement(DataElementCategory::Acquisition);
    }
    if (element == nullptr || element->GetAttributes() == nullptr) throw std::runtime_error("No header");
    return *element->GetAttributes();
}

/// Runs `body` in a child process, which exits with 0 when `body` answers true.
void InChildProcess(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        bool passed = false;
        try {
            passed = body();
        } catch (...) {
        }
        _exit(passed ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

/// Sets a descriptive field to the value that the writer numbered `writer` gives it.
struct Edit {
    const char* name;
    void (*set)(DataAttributes& attributes, const char* name, int writer);
};

constexpr Edit edits[] = {
    {"Comment", [](DataAttributes& attributes, const char* name,
                   int writer) { attributes.SetAttribute(name, "written by " + std::to_string(writer)); }},
    {"attr.wavelength_in", [](DataAttributes& attributes, const char* name,
                              int writer) { attributes.SetAttribute(name, 5.0e-7 + writer * 1.0e-8); }},
    {"attr.intf_scale_factor", [](DataAttributes& attributes, const char* name,
                                  int writer) { attributes.SetAttribute(name, 0.6 + writer * 0.05); }},
};

const char* const samples[] = {
    "classic-1.bin", "classic-2-sequence.bin", "classic-3-frames.bin", "swli-1.bin", "swli-2.bin", "swli-3.bin",
    "swli-4.bin"};

class SecondWriter : public SwliTest {
protected:
    /// A filer that loaded the file before another writer changed it, and then changes the same header.
    void ExpectRefusedAfter(const Path& path, const std::unique_ptr<DataFiler>& late, const Edit& edit) {
        const std::string othersBytes = ReadBytes(path);
        DataAttributes& attributes = FirstHeader(*late);
        edit.set(attributes, edit.name, 2);
        ASSERT_TRUE(Succeeded(attributes));
        late->Close();
        EXPECT_TRUE(Failed(*late, changedByOthers, changedByOthersText));
        EXPECT_EQ(ReadBytes(path), othersBytes);
    }
};

TEST_F(SecondWriter, KeepsAnEditOfTheOtherWriterToTheSameHeader) {
    for (const char* const sample : samples) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(sample) + ", " + edit.name);
            const Path path = CopyOfSample(sample);
            const auto late = Open("Legacy", path, DataFiler::ReadWrite);
            // SWLI headers have no wavelength of that name.
            if (!FirstHeader(*late).HasAttribute(edit.name)) continue;
            {
                const auto early = Open("Legacy", path, DataFiler::ReadWrite);
                edit.set(FirstHeader(*early), edit.name, 1);
                Close(*early);
            }
            ExpectRefusedAfter(path, late, edit);
        }
    }
}

TEST_F(SecondWriter, KeepsAFileThatTheOtherWriterCreatedAnew) {
    const Path path = CopyOfSample("classic-1.bin");
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, Window2D(0, 0, 20, 10), false);
    WriteSurface("Legacy", path, surface);
    ExpectRefusedAfter(path, late, edits[0]);
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", path), surface, sampleFringe / 32768));
}

TEST_F(SecondWriter, KeepsTheBlocksThatTheOtherWriterAddedToAnAcquisition) {
    const FrameBuffer frames = SampleFrames(12);
    {
        const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
        NewAcquisition(*filer).WriteAcquisition({.frameBuffer = &frames});
        Close(*filer);
    }
    const auto late = Open("Legacy", Scratch(), DataFiler::ReadWrite);
    {
        const auto early = Open("Legacy", Scratch(), DataFiler::ReadWrite);
        AcquisitionElement& element = AcquisitionOf(*early);
        element.WriteAcquisition({.peakFrame = &peakFrame, .contrast = &contrast});
        ASSERT_TRUE(Succeeded(element));
        Close(*early);
    }
    ExpectRefusedAfter(Scratch(), late, edits[0]);
    const auto reader = Open("Legacy", Scratch());
    EXPECT_TRUE(SameValues(Map(AcquisitionOf(*reader), "Peak Frame"), peakFrame));
    EXPECT_TRUE(SameValues(Map(AcquisitionOf(*reader), "Contrast"), contrast));
}

TEST_F(SecondWriter, KeepsAnEditMadeInAnotherProcess) {
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    InChildProcess([&] {
        const std::unique_ptr<DataFiler> early(DataFilerFactory::Open(path.wstring(), DataFiler::ReadWrite));
        if (!early) return false;
        FirstHeader(*early).SetAttribute("Comment", "from another process");
        early->Close();
        return early->GetStatus().IsSuccess();
    });
    ExpectRefusedAfter(path, late, edits[0]);
    const auto reader = Open("Legacy", path);
    EXPECT_EQ(FirstHeader(*reader).GetAttribute("Comment", std::string()), "from another process");
}

TEST_F(SecondWriter, ChecksAndWritesWhileNoOtherWriterCanStepIn) {
    // Another process takes the writers' lock, and changes the header only after this one asks for the lock too. A
    // check made without the lock would pass, and its write would then be overwritten.
    const Path path = CopyOfSample("classic-1.bin");
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    FirstHeader(*late).SetAttribute("Comment", "late");
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int descriptor = open(path.c_str(), O_RDWR);
        struct flock range {};
        range.l_type = F_WRLCK;
        const bool held = fcntl(descriptor, F_OFD_SETLKW, &range) == 0;
        const char signal = held ? 1 : 0;
        if (write(locked[1], &signal, 1) != 1 || !held) _exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const char changed = 'X';
        _exit(pwrite(descriptor, &changed, 1, 100) == 1 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    char signal = 0;
    ASSERT_EQ(read(locked[0], &signal, 1), 1);
    ASSERT_EQ(signal, 1);
    late->Close();
    EXPECT_TRUE(Failed(*late, changedByOthers, changedByOthersText));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(locked[0]);
    close(locked[1]);
}

TEST_F(SecondWriter, TwoWritersThatAppendMembersKeepBoth) {
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const auto append = [](DataFiler& filer, int member) {
        SequenceElement& sequence = SequenceOf(filer);
        const DoubleMatrix2D surface = SampleSurface(1e-9, member);
        MeasurementElement& element = NewMeasurement(filer, &sequence);
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        ASSERT_TRUE(Succeeded(element));
    };
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    const int members = SequenceOf(*late).GetCount();
    {
        const auto early = Open("Legacy", path, DataFiler::ReadWrite);
        append(*early, members);
        Close(*early);
    }
    append(*late, members + 1);
    FirstHeader(*late).SetAttribute("Comment", "late");
    Close(*late);

    const auto reader = Open("Legacy", path);
    SequenceElement& sequence = SequenceOf(*reader);
    ASSERT_EQ(sequence.GetCount(), members + 2);
    for (const int member : {members, members + 1}) {
        DoubleMatrix2D read;
        dynamic_cast<MeasurementElement&>(*sequence.GetElement(member)).ReadSurface(read, nullptr);
        EXPECT_TRUE(SameValues(read, SampleSurface(1e-9, member), sampleFringe / 32768)) << member;
    }
    EXPECT_EQ(FirstHeader(*reader).GetAttribute("Comment", std::string()), "late");
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
