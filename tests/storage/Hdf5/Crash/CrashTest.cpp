// A container session that ends at one of its writes, killed there or failing there as a disk does: the file then
// opens and holds, value by value, all of the session's changes or none of them.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string_view>

#include "tests/storage/Hdf5/Crash/Sessions.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using Moment = Storage::File::Moment;
using Session = std::function<void(const Path&)>;

/// The writes that a session makes through the file layer, the journal's included.
int CountWrites(const Path& path, const Session& session) {
    int writes = 0;
    const FileHook hook([&](Moment moment, const std::string& /*path*/) { writes += moment == Moment::Writing; });
    session(path);
    return writes;
}

class ContainerCrash : public ScratchTest {
protected:
    /// Runs `session` on a copy of `fixture` once to the end and once ending at each of its writes, in a child
    /// process that is killed there; each time the file must hold what it held before or what the whole session
    /// leaves. Both must be seen.
    void ExpectAllOrNothingAtEveryKill(const std::string& fixture, const Session& session) {
        const Path path = Scratch("container.h5");
        const std::string before = Contents(Restore(path, fixture));
        const int writes = CountWrites(path, session);
        const std::string after = Contents(path);
        ASSERT_NE(before, after);
        ASSERT_GT(writes, 0);

        int unchanged = 0;
        for (int killedAt = 1; killedAt <= writes; ++killedAt) {
            SCOPED_TRACE("killed at write " + std::to_string(killedAt) + " of " + std::to_string(writes));
            Restore(path, fixture);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int count = 0;
                const FileHook hook([&](Moment moment, const std::string& /*path*/) {
                    if (moment == Moment::Writing && ++count == killedAt) std::raise(SIGKILL);
                });
                session(path);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            const std::string found = Contents(path);
            EXPECT_TRUE(found == before || found == after) << found;
            unchanged += found == before;
            EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
        }
        EXPECT_GT(unchanged, 0);
        EXPECT_LT(unchanged, writes);
    }

    /// As above, with every write from the given one on failing, in this process. A `Close` that answers success
    /// leaves everything.
    void ExpectAllOrNothingAtEveryFailure(const std::string& fixture, const std::function<int(const Path&)>& session) {
        const Path path = Scratch("container.h5");
        const std::string before = Contents(Restore(path, fixture));
        const int writes = CountWrites(path, [&](const Path& at) { session(at); });
        const std::string after = Contents(path);
        for (int failingFrom = 1; failingFrom <= writes; ++failingFrom) {
            SCOPED_TRACE("failing from write " + std::to_string(failingFrom) + " of " + std::to_string(writes));
            Restore(path, fixture);
            int closed = 0;
            {
                int count = 0;
                const FileHook hook([&](Moment moment, const std::string& /*path*/) {
                    if (moment == Moment::Writing && ++count >= failingFrom)
                        throw Storage::Failure(StatusCode::WriteFailed, "Input/output error");
                });
                closed = session(path);
            }
            const std::string found = Contents(path);
            EXPECT_TRUE(found == before || found == after) << found;
            if (closed == StatusCode::Success) {
                EXPECT_EQ(found, after);
            }
            EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
        }
    }

    const Path& Restore(const Path& path, const std::string& fixture) const {
        WriteBytes(path, fixture);
        std::filesystem::remove(path.string() + "-journal");
        return path;
    }
};

TEST_F(ContainerCrash, AnAppendAndTwoEditsLandWholeOrNotAtAll) {
    const std::string fixture = ReadBytes(SamplePath("container-sequence.h5"));
    ExpectAllOrNothingAtEveryKill(fixture, [](const Path& path) { AppendAndEdit(path); });
    ExpectAllOrNothingAtEveryFailure(fixture, AppendAndEdit);
}

TEST_F(ContainerCrash, AnInPlaceRewriteLargerThanMemoryLandsWholeOrNotAtAll) {
    const std::string fixture = LargeContainer(Scratch("original.h5"));
    // Made before the children are forked, so that each takes it as it is.
    LargeSurface(5e-9);
    ExpectAllOrNothingAtEveryKill(fixture, [](const Path& path) { RewriteLarge(path); });
    ExpectAllOrNothingAtEveryFailure(fixture, RewriteLarge);
}

TEST_F(ContainerCrash, TheJournalLiesBesideTheFileAfterTheProgramChangesDirectory) {
    const Path path = Scratch("container.h5");
    Restore(path, ReadBytes(SamplePath("container-sequence.h5")));
    const Path former = std::filesystem::current_path();
    std::filesystem::current_path(path.parent_path());
    std::set<std::string> written;
    {
        const FileHook hook([&](Moment moment, const std::string& at) {
            if (moment == Moment::Writing) written.insert(at);
        });
        const Filer filer = OpenContainer("container.h5", DataFiler::ReadWrite);
        std::filesystem::current_path(former);
        ASSERT_TRUE(Succeeded(*filer));
        auto& sequence = dynamic_cast<SequenceElement&>(*filer->GetElement(DataElementCategory::Sequence));
        sequence.GetElement(0)->GetAttributes()->SetAttribute("comment", std::string("edited"));
        filer->Close();
        EXPECT_TRUE(Succeeded(*filer));
    }
    EXPECT_THAT(written, testing::Contains(path.string() + "-journal"));
    EXPECT_EQ(written.size(), 2U);
}

/// A session that was killed once its journal was committed, before a byte of it went into the file.
class LeftJournal : public ContainerCrash {
protected:
    LeftJournal() {
        fixture_ = ReadBytes(SamplePath("container-sequence.h5"));
        before_ = Contents(Restore(path_, fixture_));
        CountWrites(path_, AppendAndEdit);
        after_ = Contents(path_);
        Leave(path_, 0);
    }

    /// Runs the session through `openedAs` in a child, which is killed once it has committed its journal and made
    /// `written` writes to the file.
    void Leave(const Path& openedAs, int written) const {
        Restore(path_, fixture_);
        const pid_t child = fork();
        if (child == 0) {
            const FileHook hook(AtWriteAfterTheJournal(written, [] { std::raise(SIGKILL); }));
            AppendAndEdit(openedAs);
            _exit(0);
        }
        waitpid(child, nullptr, 0);
    }

    std::string Journal() const { return path_.string() + "-journal"; }

    /// Every opener, in each mode, is refused with a message that holds `text`, and leaves file and journal.
    void ExpectRefused(std::string_view text) const {
        const std::string file = ReadBytes(path_);
        const std::string journal = ReadBytes(Journal());
        for (const std::uint32_t access : {DataFiler::ReadOnly, DataFiler::ReadWrite}) {
            const Filer filer = OpenContainer(path_, access);
            EXPECT_TRUE(Failed(*filer, StatusCode::NotOpen, text)) << access;
        }
        EXPECT_TRUE(ReadBytes(path_) == file);
        EXPECT_TRUE(ReadBytes(Journal()) == journal);
    }

    const Path path_ = Scratch("container.h5");
    std::string fixture_;
    std::string before_;
    std::string after_;
};

TEST_F(LeftJournal, ACompleteOneGoesIntoTheFileAtTheNextOpening) {
    ASSERT_TRUE(std::filesystem::exists(Journal()));
    EXPECT_EQ(Contents(path_), after_);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(LeftJournal, LiesBesideTheFileItselfWhateverNameTheSessionOpenedItBy) {
    // A session through a link, killed before and after its first write to the file, which marks it busy.
    std::filesystem::create_symlink(path_, Scratch("link.h5"));
    for (const int written : {0, 1, 2}) {
        SCOPED_TRACE(written);
        Leave(Scratch("link.h5"), written);
        ASSERT_TRUE(std::filesystem::exists(Journal()));
        EXPECT_EQ(Contents(path_), after_);
    }
}

TEST_F(LeftJournal, AFileMarkedBusyIsRefusedByANameWithoutTheJournal) {
    // Two names of one file: the journal lies beside the one that the session used.
    Leave(path_, 1);
    std::filesystem::create_hard_link(path_, Scratch("other.h5"));
    const std::string bytes = ReadBytes(path_);
    for (const std::uint32_t access : {DataFiler::ReadOnly, DataFiler::ReadWrite}) {
        const Filer filer = OpenContainer(Scratch("other.h5"), access);
        EXPECT_TRUE(Failed(*filer, StatusCode::NotOpen, "the rest lies in a journal beside the name")) << access;
    }
    EXPECT_TRUE(ReadBytes(path_) == bytes);
    EXPECT_EQ(Contents(path_), after_);
}

TEST_F(ContainerCrash, AFileReplacedWhileTheJournalGoesInFailsTheClose) {
    const Path path = Scratch("container.h5");
    const std::string fixture = ReadBytes(SamplePath("container-sequence.h5"));
    const std::string other = ReadBytes(SamplePath("container-measurement.h5"));
    // Before the busy mark, before the first run of pages, and before the first page.
    for (const int written : {0, 1, 2}) {
        SCOPED_TRACE(written);
        Restore(path, fixture);
        int closed = 0;
        {
            const FileHook hook(AtWriteAfterTheJournal(written, [&] {
                WriteBytes(Scratch("other"), other);
                std::filesystem::rename(Scratch("other"), path);
            }));
            closed = AppendAndEdit(path);
        }
        EXPECT_EQ(closed, StatusCode::WriteFailed);
        EXPECT_TRUE(ReadBytes(path) == other);
    }
}

TEST_F(LeftJournal, AReaderThatMayNotWriteTheFileIsRefusedAndLeavesIt) {
    const std::string file = ReadBytes(path_);
    {
        // The reader's first opening is the one for writing, with which it would complete the journal.
        bool first = true;
        const FileHook hook([&](Moment moment, const std::string& at) {
            if (moment == Moment::Opening && at == path_.string() && std::exchange(first, false))
                throw Storage::Failure(StatusCode::NotOpen, "Permission denied");
        });
        const Filer filer = OpenContainer(path_, DataFiler::ReadOnly);
        EXPECT_TRUE(Failed(*filer, StatusCode::NotOpen, "only an opener that may write the file can complete"));
    }
    EXPECT_TRUE(ReadBytes(path_) == file);
    ASSERT_TRUE(std::filesystem::exists(Journal()));
    EXPECT_EQ(Contents(path_), after_);
}

TEST_F(LeftJournal, AnIncompleteOneIsDiscarded) {
    std::filesystem::resize_file(Journal(), std::filesystem::file_size(Journal()) - 1);
    EXPECT_EQ(Contents(path_), before_);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(LeftJournal, ADamagedOneIsRefusedWhereOnlyItCouldCompleteTheFileAndDiscardedElsewhere) {
    // A page of the journal damaged once a part of it went in, and before.
    Leave(path_, 2);
    Corrupt(Journal(), 100, "x");
    ExpectRefused("is damaged");
    Leave(path_, 0);
    Corrupt(Journal(), 100, "x");
    EXPECT_EQ(Contents(path_), before_);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(LeftJournal, IsNotTheJournalOfACopyOfTheFile) {
    // The copy holds what the file held at the commit, but any program may have made it, at any time since.
    WriteBytes(Scratch("copy"), ReadBytes(path_));
    std::filesystem::rename(Scratch("copy"), path_);
    EXPECT_EQ(Contents(path_), before_);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

TEST_F(LeftJournal, OneWhoseFileWasChangedSinceIsDiscardedAndLeavesTheFile) {
    const struct {
        const char* label;
        std::function<void()> change;
    } cases[] = {
        // A later session through a name without the journal, or another file where it was, as a reused file
        // number would give.
        {"a later session",
         [&] {
             const Filer filer = OpenContainer(Scratch("other name.h5"), DataFiler::ReadWrite);
             filer->GetDataAttributes()->SetAttribute("comment", std::string("later"));
             filer->Close();
             ASSERT_TRUE(Succeeded(*filer));
         }},
        {"other bytes", [&] { WriteBytes(path_, ReadBytes(SamplePath("container-measurement.h5"))); }},
        {"a cut", [&] { std::filesystem::resize_file(path_, fixture_.size()); }},
    };
    std::filesystem::create_hard_link(path_, Scratch("other name.h5"));
    for (const auto& [label, change] : cases) {
        SCOPED_TRACE(label);
        Leave(path_, 0);
        change();
        const std::string bytes = ReadBytes(path_);
        const std::string seen = Contents(path_);
        EXPECT_FALSE(std::filesystem::exists(Journal()));
        EXPECT_TRUE(ReadBytes(path_) == bytes);
        EXPECT_NE(seen, after_);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
