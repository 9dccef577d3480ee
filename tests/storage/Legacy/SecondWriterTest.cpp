/*
 * Runs two writers, and at times a reader, against one file and checks the bytes that are left.
 * The usual course is that a filer named `late` loads the file, something else changes it, and
 * `late` then edits and closes, which must be refused without touching a byte. The other party is
 * a second filer, a child process, a plain file write or a lock held through a file descriptor.
 * Tests near the end have both sides at work in loops, or let each append a member, where both
 * must succeed. Opening `late` before the change is essential, because otherwise it would load the
 * new state and have nothing to refuse.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/storage/Legacy/SwliTest.h"
#include "tests/support/OwnFilers.h"

// Two filers may have one file open for writing. A header that one of them loaded, or wrote, is rewritten in place
// only while the file still holds it; otherwise the write fails and the other writer's work stays.
namespace Vosk::Dodivizod::Tests {
namespace {

using Moment = Storage::File::Moment;

// The status code and the text that a refused write leaves. The loops below accept this code as a
// normal outcome, while other failures end them.
constexpr int changedByOthers = 39;
constexpr std::string_view changedByOthersText = "Another writer has changed the file";

/// The first header of a classic or SWLI file, of a sequence's first member if there is one.
DataAttributes& FirstHeader(DataFiler& filer) {
    // A sequence is looked for first, then a measurement, then an acquisition, so one helper
    // serves all the samples.
    DataElement* element = filer.GetElement(DataElementCategory::Sequence);
    if (element != nullptr) {
        element = dynamic_cast<SequenceElement&>(*element).GetElement(0);
    } else {
        element = filer.GetElement(DataElementCategory::Measurement);
        if (element == nullptr) element = filer.GetElement(DataElementCategory::Acquisition);
    }
    // Throws instead of using an assertion, since a function that returns a reference has nothing
    // to return on failure.
    if (element == nullptr || element->GetAttributes() == nullptr) throw std::runtime_error("No header");
    return *element->GetAttributes();
}

/// Runs `body` in a child process, which exits with 0 when `body` answers true.
void InChildProcess(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        bool passed = false;
        try {
            // The exception stops here and counts as a failed body. Otherwise it would unwind into
            // the child's copy of the test and carry on from there.
            passed = body();
        } catch (...) {
        }
        // Leaves without running destructors or exit handlers, which belong to the parent's test
        // run. The exit status is the one thing that the parent learns.
        _exit(passed ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so WIFEXITED is asked first. A failed
    // assertion leaves this helper but not the test that called it.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

/// Sets a descriptive field to the value that the writer numbered `writer` gives it.
struct Edit {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*set)(DataAttributes& attributes, const char* name, int writer);
};

// The value depends on the writer's number, so two writers never set the same one: the wavelength
// is 5.1e-7 from writer 1 and 5.2e-7 from writer 2. With equal values a lost edit could not be
// seen.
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

// Adds the check shared by most tests below: an edit that is accepted in memory and refused at the
// close.
class SecondWriter : public SwliTest {
protected:
    /// A filer that loaded the file before another writer changed it, and then changes the same header.
    void ExpectRefusedAfter(const Path& path, const std::unique_ptr<DataFiler>& late, const Edit& edit) {
        // Taken before the close, so it holds the state that the other writer left.
        const std::string othersBytes = ReadBytes(path);
        DataAttributes& attributes = FirstHeader(*late);
        edit.set(attributes, edit.name, 2);
        // Setting the attribute still succeeds, because the file is not compared until the header
        // is to be written.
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
            // Opened before `early`, so the header it holds is the one from before the other edit.
            const auto late = Open("Legacy", path, DataFiler::ReadWrite);
            // SWLI headers have no wavelength of that name.
            if (!FirstHeader(*late).HasAttribute(edit.name)) continue;
            {
                const auto early = Open("Legacy", path, DataFiler::ReadWrite);
                edit.set(FirstHeader(*early), edit.name, 1);
                // The other writer is closed, and its header is in the file, before `late` tries
                // to write.
                Close(*early);
            }
            ExpectRefusedAfter(path, late, edit);
        }
    }
}

TEST_F(SecondWriter, KeepsAFileThatAnotherProgramWroteAnew) {
    const Path path = CopyOfSample("classic-1.bin");
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, Window2D(0, 0, 20, 10), false);
    WriteSurface("Legacy", Scratch("other"), surface);
    // Replaces the content under the same path without any filer, as a program that knows nothing
    // of the locks would do.
    WriteBytes(path, ReadBytes(Scratch("other")));
    ExpectRefusedAfter(path, late, edits[0]);
    // The new file must also still be readable as a surface, not just equal in its bytes.
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", path), surface, sampleFringe / 32768));
}

TEST_F(SecondWriter, IsNotCutByACreateInThisProcessOrAnother) {
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const std::string before = ReadBytes(path);
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    const std::unique_ptr<DataFiler> creator = NewFiler("Legacy");
    // A create would normally empty the file. It has to find out that the file is in use before it
    // cuts anything, which the comparison with `before` confirms.
    creator->Open(path.wstring(), DataFiler::Create);
    EXPECT_TRUE(Failed(*creator, StatusCode::NotOpen, "Another filer has the file open"));
    // The same attempt from another process, where the filers of this process cannot be looked up
    // in memory.
    InChildProcess([&] {
        const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create("Legacy"));
        filer->Open(path.wstring(), DataFiler::Create);
        return filer->GetStatus().GetCode() == StatusCode::NotOpen;
    });
    EXPECT_EQ(ReadBytes(path), before);
    Close(*late);
    // Once `late` is closed, the same creator succeeds. Nothing is added, so an empty file is left
    // and shows that the create really cuts.
    creator->Open(path.wstring(), DataFiler::Create);
    EXPECT_TRUE(Succeeded(*creator));
    Close(*creator);
    EXPECT_EQ(std::filesystem::file_size(path), 0U);
}

TEST_F(SecondWriter, KeepsTheBlocksThatTheOtherWriterAddedToAnAcquisition) {
    const FrameBuffer frames = SampleFrames(12);
    {
        const auto filer = Open("Legacy", Scratch(), DataFiler::Create);
        NewAcquisition(*filer).WriteAcquisition({.frameBuffer = &frames});
        Close(*filer);
    }
    // Loads a header that knows the frames but not the two maps that the other writer is about to
    // add.
    const auto late = Open("Legacy", Scratch(), DataFiler::ReadWrite);
    {
        const auto early = Open("Legacy", Scratch(), DataFiler::ReadWrite);
        AcquisitionElement& element = AcquisitionOf(*early);
        element.WriteAcquisition({.peakFrame = &peakFrame, .contrast = &contrast});
        ASSERT_TRUE(Succeeded(element));
        Close(*early);
    }
    // If the old header were written back, it would describe the file as it was before the maps.
    // The reads below show that they can still be found.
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
        // The factory gives a null pointer when it cannot open the file, and that ends the child
        // with a failure.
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
    // Another opener holds the writers' lock, and changes the header only once this filer waits for the lock. A check
    // made without the lock would pass, and its write would overwrite the change.
    const Path path = CopyOfSample("classic-1.bin");
    const auto late = OpenOwnFiler("Legacy", path, DataFiler::ReadWrite);
    FirstHeader(*late).SetAttribute("Comment", "late");
    const int holder = open(path.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    // Zeroed, the range starts at the beginning of the file and has length 0, which means up to
    // the end, however far that is. Open file description locks also require the process field to
    // be 0.
    struct flock range {};
    range.l_type = F_WRLCK;
    // This kind of lock belongs to the open file description and not to the process. It therefore
    // conflicts with a lock taken through another descriptor here, where a classic record lock of
    // the same process would not.
    ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &range), 0);
    bool changed = false;
    const FileHook hook([&](Moment moment, const std::string& /*path*/) {
        // The exchange is reached only at the waiting moment, so the first wait does the work and
        // later ones return at once.
        if (moment != Moment::Waiting || std::exchange(changed, true)) return;
        const char byte = 'X';
        // Offset 100 lies within the header, so the content no longer matches what `late` loaded.
        EXPECT_EQ(pwrite(holder, &byte, 1, 100), 1);
        // Releases the lock after the change, not before it. Without the release the close would
        // wait until it gave up and would end in a timeout instead.
        range.l_type = F_UNLCK;
        EXPECT_EQ(fcntl(holder, F_OFD_SETLK, &range), 0);
    });
    late->Close();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(Failed(*late, changedByOthers, changedByOthersText));
    EXPECT_EQ(ReadBytes(path)[100], 'X');
    close(holder);
}

TEST_F(SecondWriter, AClosePutsAllOfItsHeadersOrNone) {
    // Edits of two members, of which another writer has changed the first since.
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    // Both members are edited, but `early` changes the first one alone. The second could be
    // written by itself, so unchanged bytes prove that the close holds back everything.
    for (const int member : {0, 1})
        SequenceOf(*late).GetElement(member)->GetAttributes()->SetAttribute("Comment", "late");
    {
        const auto early = Open("Legacy", path, DataFiler::ReadWrite);
        FirstHeader(*early).SetAttribute("Comment", "early");
        Close(*early);
    }
    ExpectRefusedAfter(path, late, edits[0]);
}

TEST_F(SecondWriter, ACloseThatFailsLatePutsBackTheHeadersThatItWrote) {
    // The edit of the first member is written in place before the header of a new member without data would be
    // appended, which the full disk refuses.
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const std::string before = ReadBytes(path);
    const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
    FirstHeader(*filer).SetAttribute("Comment", "edited");
    NewMeasurement(*filer, &SequenceOf(*filer));
    {
        // Allows the file its present size and no more: writing over a header still works, and
        // appending fails. The limit ends with this block, before the file is read.
        const DiskLimit full(before.size());
        filer->Close();
    }
    // The message says that the rollback took place, and the comparison with the earlier bytes
    // proves it.
    EXPECT_TRUE(Failed(*filer, StatusCode::WriteFailed, "; the headers written before it were put back"));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SecondWriter, AReaderThatHoldsTheLockMakesACloseWaitOnceAndIsNotCalledAWriter) {
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const std::string before = ReadBytes(path);
    const auto late = OpenOwnFiler("Legacy", path, DataFiler::ReadWrite);
    for (const int member : {0, 1})
        SequenceOf(*late).GetElement(member)->GetAttributes()->SetAttribute("Comment", "late");
    // Read access is enough for a shared lock. Such a lock still keeps out a writer, which needs
    // an exclusive one.
    const int reader = open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    struct flock range {};
    range.l_type = F_RDLCK;
    ASSERT_EQ(fcntl(reader, F_OFD_SETLK, &range), 0);
    int waits = 0;
    {
        // Adds 1 for each waiting moment and 0 for the others. Two headers are to be written, so a
        // count of 1 shows that the close does not wait once for each header.
        const FileHook hook([&](Moment moment, const std::string& /*path*/) { waits += moment == Moment::Waiting; });
        late->Close();
    }
    close(reader);
    EXPECT_TRUE(Failed(*late, StatusCode::LockTimeout, "for ten seconds"));
    // The lock may be a reader's, so the message must not blame another writer.
    EXPECT_EQ(late->GetStatus().GetMessage().find("writer"), std::string::npos);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SecondWriter, AFileResizedByAnotherProgramTakesNoWrite) {
    // The other program adds a member's header without its blocks, as a writer that was killed leaves it, or a byte,
    // or cuts one off. Neither a new member nor an edit of a header is written behind or over that.
    const std::string sample = ReadBytes(SamplePath("classic-2-sequence.bin"));
    // 834 bytes are the first member's header, so appending them gives a member that stops where
    // its blocks should begin.
    const std::string torn = sample.substr(0, 834);
    const std::function<std::string(const std::string&)> changes[] = {
        [&](const std::string& bytes) { return bytes + torn; },
        [](const std::string& bytes) { return bytes + "x"; },
        [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 1); },
    };
    for (const auto& change : changes) {
        for (const bool append : {true, false}) {
            SCOPED_TRACE(append ? "append" : "edit");
            const Path path = CopyOfSample("classic-2-sequence.bin");
            const auto late = Open("Legacy", path, DataFiler::ReadWrite);
            // Done after `late` has opened the file, so the size it knows is out of date.
            WriteBytes(path, change(sample));
            const std::string othersBytes = ReadBytes(path);
            if (append) {
                const DoubleMatrix2D surface = SampleSurface();
                MeasurementElement& element = NewMeasurement(*late, &SequenceOf(*late));
                element.WriteMeasurement(&surface, noIntensity, nullptr);
                // An append is refused as soon as the blocks are to be written, while an edit is
                // refused at the close. The close runs in both cases, so that neither leaves
                // anything behind.
                EXPECT_TRUE(Failed(element, changedByOthers, changedByOthersText));
            } else {
                FirstHeader(*late).SetAttribute("Comment", "late");
            }
            late->Close();
            if (!append) {
                EXPECT_TRUE(Failed(*late, changedByOthers, changedByOthersText));
            }
            EXPECT_EQ(ReadBytes(path), othersBytes);
        }
    }
}

/// Loops over sessions that each open the file, check that the last edit that this writer saw succeed is still
/// there, set `field` anew and close. Answers what went wrong, or nothing.
std::string EditInSessions(const Path& path, const char* field, int sessions) {
    // What the field must hold at the next session. Each writer has a field to itself, so a
    // different value means that the other writer wrote an old header over it.
    std::string kept;
    int written = 0;
    for (int session = 0; session < sessions; ++session) {
        const auto filer = NewOwnFiler("Legacy");
        if (!filer->Open(path.wstring(), DataFiler::ReadWrite)) return filer->GetStatus().GetPrintString();
        DataAttributes& attributes = FirstHeader(*filer);
        const auto found = attributes.GetAttribute(field, std::string());
        // The first session has nothing to compare with and takes the sample's value as it finds
        // it.
        if (session > 0 && found != kept) return std::string(field) + " lost " + kept + ", holds " + found;
        const std::string value = std::to_string(session);
        attributes.SetAttribute(field, value);
        if (!attributes.GetStatus().IsSuccess()) return attributes.GetStatus().GetPrintString();
        filer->Close();
        const int code = filer->GetStatus().GetCode();
        if (code != 0 && code != changedByOthers) return filer->GetStatus().GetPrintString();
        // A refused close leaves the field as it was found. If session 4 writes "4" and session 5
        // is refused, session 6 must still find "4".
        kept = code == 0 ? value : found;
        written += code == 0 ? 1 : 0;
    }
    // Without this, a run in which each close was refused would lose nothing and pass.
    return written > 0 ? std::string() : "No session wrote";
}

// Sessions for each writer, so two writers make 600 rounds on each sample.
constexpr int sessions = 300;

/// The text field that the writer numbered `writer` edits; SWLI headers have no part name.
const char* LoopField(const char* sample, int writer) {
    // The two writers edit different fields of one header. As the header is written as a whole, an
    // unchecked write by one would undo the edit of the other.
    if (writer == 0) return "attr.comment";
    return std::string_view(sample).starts_with("swli") ? "attr.part_num" : "attr.part_name";
}

TEST_F(SecondWriter, TwoProcessesThatEditInALoopLoseNoEdit) {
    for (const char* const sample : samples) {
        SCOPED_TRACE(sample);
        const Path path = CopyOfSample(sample);
        pid_t children[2];
        for (int writer = 0; writer < 2; ++writer) {
            children[writer] = fork();
            if (children[writer] == 0) {
                const std::string fault = EditInSessions(path, LoopField(sample, writer), sessions);
                // Printed, because a failure recorded in the child would not reach the parent's
                // results. The standard error stream is unbuffered, so leaving with _exit loses
                // nothing.
                if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
                // The child must end here, or it would go on with the loop and fork children of
                // its own.
                _exit(fault.empty() ? 0 : 1);
            }
            ASSERT_GT(children[writer], 0);
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // Does not stop the test, so that the second child is waited for even if the first one
            // failed.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
}

TEST_F(SecondWriter, TwoThreadsThatEditInALoopLoseNoEdit) {
    for (const char* const sample : samples) {
        SCOPED_TRACE(sample);
        const Path path = CopyOfSample(sample);
        std::string faults[2];
        // Each thread writes its own element of `faults`, and both are read after the join, so no
        // lock is needed. Threads test the exclusion between filers of one process, which locks
        // owned by a process would not give.
        std::thread other([&] { faults[1] = EditInSessions(path, LoopField(sample, 1), sessions); });
        faults[0] = EditInSessions(path, LoopField(sample, 0), sessions);
        other.join();
        EXPECT_EQ(faults[0], "");
        EXPECT_EQ(faults[1], "");
    }
}

TEST_F(SecondWriter, TwoWritersThatAppendMembersKeepBoth) {
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const auto append = [](DataFiler& filer, int member) {
        SequenceElement& sequence = SequenceOf(filer);
        // The surface depends on the member's number, so the reads at the end can tell the two
        // apart and check their order.
        const DoubleMatrix2D surface = SampleSurface(1e-9, member);
        MeasurementElement& element = NewMeasurement(filer, &sequence);
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        ASSERT_TRUE(Succeeded(element));
    };
    const auto late = Open("Legacy", path, DataFiler::ReadWrite);
    // Counted by `late` before the other writer appends, so it is the number of members in the
    // sample.
    const int members = SequenceOf(*late).GetCount();
    {
        const auto early = Open("Legacy", path, DataFiler::ReadWrite);
        append(*early, members);
        Close(*early);
    }
    // Here the file has grown by a complete member from another filer, and appending behind it is
    // allowed, unlike after the torn member in the resize test.
    append(*late, members + 1);
    // The first header was not touched by `early`, so this edit is accepted in the same close.
    FirstHeader(*late).SetAttribute("Comment", "late");
    Close(*late);

    const auto reader = Open("Legacy", path);
    SequenceElement& sequence = SequenceOf(*reader);
    ASSERT_EQ(sequence.GetCount(), members + 2);
    // The member of `early` comes first and that of `late` after it, each with its own surface.
    for (const int member : {members, members + 1}) {
        DoubleMatrix2D read;
        dynamic_cast<MeasurementElement&>(*sequence.GetElement(member)).ReadSurface(read, nullptr);
        EXPECT_TRUE(SameValues(read, SampleSurface(1e-9, member), sampleFringe / 32768)) << member;
    }
    EXPECT_EQ(FirstHeader(*reader).GetAttribute("Comment", std::string()), "late");
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
