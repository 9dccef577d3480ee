// What the next opener makes of a journal that a session left beside its file, and what a session does with what
// lies at the journal's name: on a plain file of bytes, through the staging alone.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dodivizod/storage/Staging/JournalRecords.h"
#include "dodivizod/storage/Staging/StagedFile.h"
#include "tests/support/OwnFilers.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using Storage::Failure;
using Storage::File;
using Storage::Staging::StagedFile;
using Moment = File::Moment;
using Mode = StagedFile::Mode;

/// Three pages and a bit of bytes that differ from page to page.
std::string Former() {
    std::string bytes(3 * 4096 + 100, '\0');
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>('a' + (at * 7 + at / 4096) % 26);
    return bytes;
}

void Put(StagedFile& file, std::uint64_t offset, std::string_view bytes) {
    file.Write(offset, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

/// A session that changes the first and the second page and adds to the end; answers what `Close` threw, if
/// anything.
std::string ChangeAndAdd(const Path& path, std::string_view text = "CHANGED") {
    try {
        StagedFile file(path.string(), Mode::Update);
        Put(file, 20, text);
        Put(file, 5000, text);
        Put(file, file.Size(), text);
        file.Close(true);
        return {};
    } catch (const Failure& failure) {
        return failure.what();
    }
}

std::string Changed(std::string bytes, std::string_view text = "CHANGED") {
    bytes.replace(20, text.size(), text);
    bytes.replace(5000, text.size(), text);
    return bytes.append(text);
}

/// A hook that fails the file's write of index `written`, counted from 0 among the writes to the file that follow
/// the journal's first: the session then ends with its journal committed, the file marked busy from 1 on.
File::TestHook FailAtWriteAfterTheJournal(int written) {
    return [=, journaled = false, count = 0](Moment moment, const std::string& path) mutable {
        if (moment != Moment::Writing) return;
        if (path.ends_with("-journal")) {
            journaled = true;
        } else if (journaled && count++ == written) {
            throw Failure(StatusCode::WriteFailed, "Input/output error");
        }
    };
}

/// The outcome of an opening: empty when it succeeded, else its code and message.
std::string OpenAndClose(const Path& path, Mode mode) {
    try {
        StagedFile file(path.string(), mode);
        file.Close(false);
        return {};
    } catch (const Failure& failure) {
        return std::to_string(failure.GetStatus().GetCode()) + " " + failure.what();
    }
}

/// The size and the leading and trailing bytes of what lies at `path`, which may be a sparse file of a tebibyte; empty
/// where it is no regular file.
std::string Fingerprint(const std::string& path) {
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) return {};
    constexpr std::size_t part = 65536;
    std::ifstream in(path, std::ios::binary);
    const std::uintmax_t size = std::filesystem::file_size(path);
    std::string lead(std::min<std::uintmax_t>(part, size), '\0');
    std::string tail(lead.size(), '\0');
    in.read(lead.data(), static_cast<std::streamsize>(lead.size()));
    in.seekg(static_cast<std::streamoff>(size - tail.size()));
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return std::to_string(size) + lead + tail;
}

class LeftJournal : public ScratchTest {
protected:
    LeftJournal() { WriteBytes(path_, former_); }

    /// Runs `ChangeAndAdd` until the file's write `written` after the journal's, which fails.
    void Leave(int written) const {
        const FileHook hook(FailAtWriteAfterTheJournal(written));
        ASSERT_THAT(ChangeAndAdd(path_), testing::HasSubstr("go into it when the file is next opened"));
        ASSERT_TRUE(std::filesystem::exists(Journal()));
    }
    std::string Journal() const { return path_.string() + "-journal"; }
    bool IsBusy() const { return ReadBytes(path_).starts_with("DZCBUSY!"); }

    /// Every opener, reader or writer, is refused with a message that names the journal, and leaves the file and
    /// what lies at the journal's path.
    void ExpectRefused() const {
        const std::string file = ReadBytes(path_);
        const std::string journal = Fingerprint(Journal());
        for (const Mode mode : {Mode::Read, Mode::Update}) {
            SCOPED_TRACE(static_cast<int>(mode));
            const std::string outcome = OpenAndClose(path_, mode);
            EXPECT_THAT(outcome, testing::StartsWith(std::to_string(StatusCode::NotOpen)));
            EXPECT_THAT(outcome, testing::HasSubstr(Journal()));
        }
        EXPECT_TRUE(ReadBytes(path_) == file);
        EXPECT_TRUE(Fingerprint(Journal()) == journal);
    }

    const Path path_ = Scratch("file");
    const std::string former_ = Former();
    const std::string after_ = Changed(former_);
};

TEST_F(LeftJournal, CompletesItsFileAtTheNextOpeningWhereverTheSessionEnded) {
    // Before the busy mark, before the pages, between two runs of them, and before the first bytes.
    for (const int written : {0, 1, 2, 3}) {
        SCOPED_TRACE(written);
        WriteBytes(path_, former_);
        Leave(written);
        EXPECT_EQ(IsBusy(), written > 0);
        for (const Mode mode : {Mode::Read, Mode::Update}) EXPECT_EQ(OpenAndClose(path_, mode), "");
        EXPECT_TRUE(ReadBytes(path_) == after_);
        EXPECT_FALSE(std::filesystem::exists(Journal()));
    }
}

TEST_F(LeftJournal, GoesOnlyIntoTheVeryFileThatItsSessionLeftUntouched) {
    const struct {
        const char* label;
        std::function<std::string()> change;  // Answers what the file then holds.
    } cases[] = {
        {"a later session by another name, in place",
         [&] {
             std::filesystem::create_hard_link(path_, Scratch("other name"));
             const std::string left = ReadBytes(path_);
             EXPECT_EQ(ChangeAndAdd(Scratch("other name"), "LATER"), "");
             std::filesystem::remove(Scratch("other name"));
             return Changed(left, "LATER");
         }},
        {"another program's 16 bytes in place",
         [&] {
             Corrupt(path_, 9000, "sixteen bytes!!!");
             return ReadBytes(path_);
         }},
        {"a copy in its place",
         [&] {
             const std::string left = ReadBytes(path_);
             WriteBytes(Scratch("copy"), left);
             std::filesystem::rename(Scratch("copy"), path_);
             return left;
         }},
    };
    for (const auto& [label, change] : cases) {
        SCOPED_TRACE(label);
        WriteBytes(path_, former_);
        Leave(0);
        const std::string expected = change();
        EXPECT_EQ(OpenAndClose(path_, Mode::Update), "");
        EXPECT_TRUE(ReadBytes(path_) == expected);
        EXPECT_FALSE(std::filesystem::exists(Journal()));
    }
}

TEST_F(LeftJournal, BelongsToTheFileThatIsOpenWhateverALinkNamesByThen) {
    // The link names another file as it is opened, and this one, whose session left its journal, right after.
    const Path link = Scratch("link");
    for (const Mode mode : {Mode::Update, Mode::Create}) {
        SCOPED_TRACE(static_cast<int>(mode));
        WriteBytes(path_, former_);
        Leave(1);
        WriteBytes(Scratch("other"), former_);
        std::filesystem::remove(link);
        std::filesystem::create_symlink(Scratch("other"), link);
        {
            const FileHook hook([&](Moment moment, const std::string& at) {
                if (moment != Moment::Opened || at != link.string()) return;
                std::filesystem::create_symlink(path_, Scratch("new link"));
                std::filesystem::rename(Scratch("new link"), link);
            });
            EXPECT_EQ(OpenAndClose(link, mode), "");
        }
        ASSERT_TRUE(std::filesystem::exists(Journal()));
        EXPECT_EQ(OpenAndClose(path_, Mode::Update), "");
        EXPECT_TRUE(ReadBytes(path_) == after_);
    }
}

TEST_F(LeftJournal, ThatAnotherProgramTookAwayReplacedOrLinkedToBeforeTheCommitFailsTheClose) {
    // More than the session keeps in memory, so that its pages go to the journal before `Close`.
    const std::string large(17 << 20, 'x');
    const Path aside = Scratch("aside");
    const struct {
        const char* label;
        std::function<void()> act;
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(Journal()); }},
        {"replaced by a copy",
         [&] {
             std::filesystem::copy_file(Journal(), aside);
             std::filesystem::rename(aside, Journal());
         }},
        {"moved behind a link",
         [&] {
             std::filesystem::rename(Journal(), aside);
             std::filesystem::create_symlink(aside, Journal());
         }},
        {"given a second name", [&] { std::filesystem::create_hard_link(Journal(), aside); }},
    };
    for (const auto& [label, act] : cases) {
        SCOPED_TRACE(label);
        WriteBytes(path_, large);
        std::string outcome;
        try {
            StagedFile file(path_.string(), Mode::Update);
            for (std::uint64_t at = 0; at < large.size(); at += 4096) Put(file, at, "y");
            ASSERT_TRUE(std::filesystem::exists(Journal()));
            act();
            file.Close(true);
        } catch (const Failure& failure) {
            outcome = failure.what();
        }
        EXPECT_THAT(outcome, testing::HasSubstr(Journal() + "\" was removed, replaced or linked to"));
        EXPECT_TRUE(ReadBytes(path_) == large);
        std::filesystem::remove(Journal());
        std::filesystem::remove(aside);
    }
}

TEST(ChangeTime, AFileSystemOfWholeSecondsIsWaitedForToTheNextSecond) {
    using std::chrono::system_clock;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    File::Facts facts;
    facts.changeSeconds = now;
    File::AwaitLaterChangeTime(facts);
    EXPECT_GE(system_clock::now(), system_clock::time_point(std::chrono::seconds(now + 1)));
}

/// A user that is not the file's owner, and in none of its groups.
constexpr uid_t otherUser = 54321;

TEST_F(LeftJournal, IsNotTakenFromAUserWhoMayNotWriteTheFileNorWhereOthersMayChangeIt) {
    if (geteuid() != 0) GTEST_SKIP() << "Only the superuser can give a journal to another user";
    const struct {
        const char* label;
        std::function<void()> change;
    } cases[] = {
        {"another user's", [&] { ASSERT_EQ(chown(Journal().c_str(), otherUser, otherUser), 0); }},
        {"others may write it", [&] { std::filesystem::permissions(Journal(), std::filesystem::perms::all); }},
        {"its group may write it, not the file",
         [&] {
             ASSERT_EQ(chown(Journal().c_str(), 0, 1234), 0);
             std::filesystem::permissions(Journal(),
                                          std::filesystem::perms::owner_all | std::filesystem::perms::group_write);
         }},
    };
    for (const auto& [label, change] : cases) {
        SCOPED_TRACE(label);
        WriteBytes(path_, former_);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
        Leave(0);
        change();
        const std::string journal = ReadBytes(Journal());
        // The file opens as it is, and the journal stays, for its owner to look at.
        for (const Mode mode : {Mode::Read, Mode::Update}) EXPECT_EQ(OpenAndClose(path_, mode), "");
        EXPECT_TRUE(ReadBytes(path_) == former_ + "CHANGED");
        EXPECT_TRUE(ReadBytes(Journal()) == journal);
        std::filesystem::remove(Journal());
        // Beside a busy file it completes nothing.
        WriteBytes(path_, former_);
        Leave(1);
        change();
        ExpectRefused();
        std::filesystem::remove(Journal());
    }
}

/// What may lie at the journal's name without being a journal.
const struct Planted {
    const char* label;
    std::function<void(const std::string& at, const Path& other)> plant;
} planted[] = {
    {"a link to a private file",
     [](const std::string& at, const Path& other) { std::filesystem::create_symlink(other, at); }},
    {"a hard link to a private file",
     [](const std::string& at, const Path& other) { std::filesystem::create_hard_link(other, at); }},
    {"a dangling link",
     [](const std::string& at, const Path& other) {
         std::filesystem::create_symlink(other.parent_path() / "nowhere", at);
     }},
    {"a looping link", [](const std::string& at, const Path& /*other*/) { std::filesystem::create_symlink(at, at); }},
    {"a folder", [](const std::string& at, const Path& /*other*/) { std::filesystem::create_directory(at); }},
    {"a pipe", [](const std::string& at, const Path& /*other*/) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
};
constexpr std::string_view privateBytes = "a private file of thirty-nine bytes...\n";

TEST_F(LeftJournal, ANameTakenDuringTheSessionFailsItsCloseAndLeavesWhatItNames) {
    for (const Planted& entry : planted) {
        SCOPED_TRACE(entry.label);
        WriteBytes(path_, former_);
        WriteBytes(Scratch("private"), privateBytes);
        std::string outcome;
        try {
            StagedFile file(path_.string(), Mode::Update);
            Put(file, 20, "CHANGED");
            entry.plant(Journal(), Scratch("private"));
            file.Close(true);
        } catch (const Failure& failure) {
            outcome = std::to_string(failure.GetStatus().GetCode()) + " " + failure.what();
        }
        EXPECT_THAT(outcome, testing::StartsWith(std::to_string(StatusCode::WriteFailed)));
        EXPECT_THAT(outcome, testing::HasSubstr(Journal()));
        EXPECT_TRUE(ReadBytes(path_) == former_);
        EXPECT_EQ(ReadBytes(Scratch("private")), privateBytes);
        std::filesystem::remove_all(Journal());
    }
}

TEST_F(LeftJournal, ANameTakenByAnotherFileLeavesTheFileAsItIsAndFailsAWriterThatNeedsIt) {
    for (const Planted& entry : planted) {
        SCOPED_TRACE(entry.label);
        WriteBytes(path_, former_);
        WriteBytes(Scratch("private"), privateBytes);
        entry.plant(Journal(), Scratch("private"));
        for (const Mode mode : {Mode::Read, Mode::Update}) EXPECT_EQ(OpenAndClose(path_, mode), "");
        // A session that changes what the file held needs a journal.
        EXPECT_THAT(ChangeAndAdd(path_), testing::HasSubstr(Journal()));
        EXPECT_TRUE(ReadBytes(path_) == former_);
        const std::string created = OpenAndClose(path_, Mode::Create);
        EXPECT_THAT(created, testing::StartsWith(std::to_string(StatusCode::NotOpen)));
        EXPECT_THAT(created, testing::HasSubstr(Journal()));
        EXPECT_TRUE(ReadBytes(path_) == former_);
        EXPECT_EQ(ReadBytes(Scratch("private")), privateBytes);
        EXPECT_TRUE(std::filesystem::symlink_status(Journal()).type() != std::filesystem::file_type::not_found);
        // Beside a busy file, nothing completes it.
        Corrupt(path_, 0, "DZCBUSY!");
        ExpectRefused();
        std::filesystem::remove_all(Journal());
    }
}

/// Rewrites the closing record of the journal at `path` with `change`, and gives it valid checksums again, as only
/// one who knows the layout could.
void Forge(const std::string& path,
           const std::function<void(Storage::Staging::JournalClosing&, std::string&)>& change) {
    using Storage::Staging::JournalClosing;
    std::string bytes = ReadBytes(path);
    JournalClosing closing{};
    std::memcpy(&closing, &bytes[bytes.size() - sizeof(closing)], sizeof(closing));
    bytes.resize(bytes.size() - sizeof(closing));
    const std::size_t indexAt = closing.pages * 4096;
    change(closing, bytes);
    const std::string_view index(&bytes[indexAt], bytes.size() - indexAt);
    closing.indexChecksum =
        Storage::Staging::Checksum(Storage::Staging::commitMark).Add(std::as_bytes(std::span(index))).Value();
    closing.checksum = closing.OwnChecksum();
    bytes.append(reinterpret_cast<const char*>(&closing), sizeof(closing));
    WriteBytes(path, bytes);
}

TEST_F(LeftJournal, ThatClaimsMoreThanItsSessionWroteNeverGrowsTheFile) {
    // Valid checksums throughout: a size at the commit of a tebibyte, and the last page moved to a gibibyte, within it.
    // No write may reach behind the file's end even for a moment, since a crash then would leave it so.
    Leave(1);
    const std::uint64_t size = std::filesystem::file_size(path_);
    Forge(Journal(), [](Storage::Staging::JournalClosing& closing, std::string& bytes) {
        closing.sizeAtCommit = std::uint64_t{1} << 40;
        const std::size_t entry = closing.pages * 4096 + (closing.pages - 1) * Storage::Staging::indexEntryBytes;
        const std::uint64_t far = std::uint64_t{1} << 30;
        const std::string_view page(&bytes[(closing.pages - 1) * 4096], 4096);
        const std::uint64_t checksum = Storage::Staging::PageChecksum(far, std::as_bytes(std::span(page)));
        std::memcpy(&bytes[entry], &far, sizeof(far));
        std::memcpy(&bytes[entry + sizeof(far)], &checksum, sizeof(checksum));
    });
    std::uint64_t reached = 0;
    File::SetRecorder([&](const File::Operation& done) {
        if (done.kind == File::Operation::Kind::Write) reached = std::max(reached, done.offset + done.bytes.size());
    });
    static_cast<void>(OpenAndClose(path_, Mode::Update));
    File::SetRecorder({});
    EXPECT_LE(reached, size);
    EXPECT_LE(std::filesystem::file_size(path_), size);
}

TEST_F(LeftJournal, ADamagedOneBesideABusyFileStaysAndTheFileIsRefused) {
    const struct {
        const char* label;
        std::function<void(const std::string& journal)> damage;
    } cases[] = {
        {"cut by a byte",
         [](const std::string& at) { std::filesystem::resize_file(at, std::filesystem::file_size(at) - 1); }},
        {"a byte of its closing record",
         [](const std::string& at) { Corrupt(at, std::filesystem::file_size(at) - 30, "x"); }},
        {"a byte of a page", [](const std::string& at) { Corrupt(at, 100, "x"); }},
        {"a byte of its index", [](const std::string& at) { Corrupt(at, 2 * 4096 + 3, "x"); }},
        {"a page beyond the file",
         [](const std::string& at) {
             Forge(at, [](auto& closing, std::string& bytes) {
                 const std::uint64_t far = std::uint64_t{1} << 30;
                 std::memcpy(&bytes[closing.pages * 4096], &far, sizeof(far));
             });
         }},
        {"a final size of nothing",
         [](const std::string& at) { Forge(at, [](auto& closing, auto&) { closing.finalSize = 0; }); }},
        {"a final size of a tebibyte",
         [](const std::string& at) {
             Forge(at, [](auto& closing, auto&) { closing.finalSize = std::uint64_t{1} << 40; });
         }},
        {"more pages than the journal holds",
         [](const std::string& at) {
             Forge(at, [](auto& closing, auto&) { closing.pages = std::uint64_t{1} << 28; });
         }},
        {"a tebibyte before its closing record",
         [](const std::string& at) {
             const std::string bytes = ReadBytes(at);
             const std::string closing = bytes.substr(bytes.size() - sizeof(Storage::Staging::JournalClosing));
             std::filesystem::resize_file(at, (std::uint64_t{1} << 40) - closing.size());
             std::ofstream(at, std::ios::binary | std::ios::app) << closing;
         }},
    };
    for (const auto& [label, damage] : cases) {
        SCOPED_TRACE(label);
        WriteBytes(path_, former_);
        Leave(1);
        const std::string journal = ReadBytes(Journal());
        damage(Journal());
        ExpectRefused();
        EXPECT_EQ(std::filesystem::file_size(path_), former_.size() + 7);
        // Put back, it completes the file.
        std::filesystem::remove(Journal());
        WriteBytes(Journal(), journal);
        EXPECT_EQ(OpenAndClose(path_, Mode::Update), "");
        EXPECT_TRUE(ReadBytes(path_) == after_);
        // Beside a file that holds none of it, it goes.
        WriteBytes(path_, former_);
        Leave(0);
        damage(Journal());
        EXPECT_EQ(OpenAndClose(path_, Mode::Update), "");
        // With the session's addition behind the former content, where nothing refers to it.
        EXPECT_TRUE(ReadBytes(path_) == former_ + "CHANGED");
        EXPECT_FALSE(std::filesystem::exists(Journal()));
    }
}

TEST_F(LeftJournal, AForkedChildWithinCloseNeitherWritesNorRemovesNorSyncs) {
    int operations = -1;
    {
        const FileHook hook([&, journaled = false, count = 0](Moment moment, const std::string& path) mutable {
            if (moment != Moment::Writing) return;
            if (path.ends_with("-journal")) {
                journaled = true;
                return;
            }
            if (!journaled || count++ != 0) return;
            // The child goes on from here within the parent's `Close`, and counts what it does to the disk.
            const pid_t child = fork();
            if (child == 0) {
                static int done = 0;
                File::SetRecorder([](const File::Operation&) { ++done; });
                std::atexit([] { _exit(done); });
                return;
            }
            int status = 0;
            waitpid(child, &status, 0);
            operations = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            EXPECT_TRUE(std::filesystem::exists(Journal()));
        });
        const std::string outcome = ChangeAndAdd(path_);
        // Only the parent comes here: the child ends at its exit.
        if (operations == -1) std::exit(0);
        EXPECT_EQ(outcome, "");
    }
    EXPECT_EQ(operations, 0);
    EXPECT_TRUE(ReadBytes(path_) == after_);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
