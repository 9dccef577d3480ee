// A power loss within a container session, or within the opening that completes the journal of a session that was
// killed: every state that the disk can be left in opens as the file before the session or after it, or is refused
// to a reader while the journal that completes it for a writer stays beside it.
//
// The file layer records the operations on the disk, and a model of the disk replays them. A write or cut of a file
// is on the disk for certain once the file is synced after it, and the creation or removal of a name once its folder
// is synced after it; any other may be lost, and the writes of a file since its last sync may reach the disk in any
// order. After each prefix of the operations, where the power fails, the states are: every operation on the disk;
// only the certain ones; each uncertain one lost alone, the later ones kept; and each two adjacent uncertain writes
// of one file that overlap, in the other order. Writes that a disk tears are not among them. A state with the same
// bytes as one before is checked once.
//
// A state is laid out as new files, which have neither the file number nor the change time of the commit, so a
// journal beside a file without the busy mark is discarded, as it is where the file was changed since. The states
// between a journal's commit and the busy mark open as the file before the session here, where a disk would have
// the journal completed; both are sound.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <fstream>
#include <iostream>
#include <numeric>
#include <set>
#include <unordered_set>
#include <vector>

#include "tests/storage/Hdf5/Crash/Sessions.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using Kind = Storage::File::Operation::Kind;

constexpr std::uint64_t pageSize = 4096;
constexpr const char* journalSuffix = "-journal";

/// A page of a file in the model, shared by the states that hold it.
struct Page {
    explicit Page(std::string from) : bytes(std::move(from)), hash(std::hash<std::string>()(bytes)) {}
    std::string bytes;
    std::size_t hash;
};
using SharedPage = std::shared_ptr<const Page>;

const SharedPage& ZeroPage() {
    static const SharedPage zero = std::make_shared<const Page>(std::string(pageSize, '\0'));
    return zero;
}

/// An operation that the file layer recorded, on a file of the folder that `name` names, or on the folder.
struct Operation {
    Kind kind;
    std::string name;
    std::uint64_t offset = 0;
    std::string bytes;
    /// The pages that a write covers whole, from page `firstWhole` on: they are the same in every state.
    std::uint64_t firstWhole = 0;
    std::vector<SharedPage> whole;

    std::uint64_t End() const { return offset + bytes.size(); }
    bool Overlaps(const Operation& other) const { return offset < other.End() && other.offset < End(); }
};

std::string Describe(const std::vector<Operation>& operations, std::size_t index) {
    const Operation& operation = operations[index];
    const std::string number = "#" + std::to_string(index + 1) + " ";
    switch (operation.kind) {
        case Kind::Write:
            return number + "write of " + std::to_string(operation.bytes.size()) + " bytes at " +
                   std::to_string(operation.offset) + " to " + operation.name;
        case Kind::Cut:
            return number + "cut of " + operation.name + " to " + std::to_string(operation.offset) + " bytes";
        case Kind::Sync: return number + "sync of " + operation.name;
        case Kind::Create: return number + "creation of " + operation.name;
        case Kind::Remove: return number + "removal of " + operation.name;
        case Kind::SyncDirectory: return number + "sync of the folder";
    }
    return number;
}

/// A file as the disk holds it; the bytes behind its size are zero.
struct Image {
    std::uint64_t size = 0;
    std::vector<SharedPage> pages;
};
/// The files of the folder by name: the container and, where it exists, its journal.
using Disk = std::map<std::string, Image>;

Image ImageOf(const std::string& bytes) {
    Image image{bytes.size(), {}};
    for (std::uint64_t at = 0; at < bytes.size(); at += pageSize) {
        std::string page = bytes.substr(at, pageSize);
        page.resize(pageSize);
        image.pages.push_back(std::make_shared<const Page>(std::move(page)));
    }
    return image;
}

/// A page of `image` with `bytes`, which begin at `offset` in the file, copied over it where they meet.
SharedPage Patched(const Image& image, std::uint64_t page, std::uint64_t offset, std::string_view bytes) {
    std::string copy = image.pages[page]->bytes;
    const std::uint64_t start = page * pageSize;
    const std::uint64_t from = std::max(offset, start);
    const std::uint64_t to = std::min(offset + bytes.size(), start + pageSize);
    copy.replace(from - start, to - from, bytes.substr(from - offset, to - from));
    return std::make_shared<const Page>(std::move(copy));
}

void Resize(Image& image, std::uint64_t size) {
    const std::uint64_t pages = (size + pageSize - 1) / pageSize;
    image.pages.resize(pages, ZeroPage());
    if (size < image.size && size % pageSize != 0)
        image.pages.back() = Patched(image, pages - 1, size, std::string(pageSize - size % pageSize, '\0'));
    image.size = size;
}

void Write(Image& image, const Operation& write) {
    if (write.End() > image.size) Resize(image, write.End());
    for (std::uint64_t page = write.offset / pageSize; page * pageSize < write.End(); ++page) {
        const bool whole = page >= write.firstWhole && page - write.firstWhole < write.whole.size();
        image.pages[page] =
            whole ? write.whole[page - write.firstWhole] : Patched(image, page, write.offset, write.bytes);
    }
}

void Apply(Disk& disk, const Operation& operation) {
    if (operation.kind == Kind::Create) {
        disk[operation.name] = {};
        return;
    }
    const auto file = disk.find(operation.name);
    // What goes to a name that a lost creation never made is lost with it.
    if (file == disk.end()) return;
    if (operation.kind == Kind::Remove) {
        disk.erase(file);
    } else if (operation.kind == Kind::Cut) {
        Resize(file->second, operation.offset);
    } else if (operation.kind == Kind::Write) {
        Write(file->second, operation);
    }
}

std::size_t Hash(const Disk& disk) {
    std::size_t hash = disk.size();
    const auto mix = [&](std::size_t value) { hash = std::rotl((hash ^ value) * 0x9E3779B97F4A7C15, 29); };
    for (const auto& [name, image] : disk) {
        mix(std::hash<std::string>()(name));
        mix(image.size);
        for (const SharedPage& page : image.pages) mix(page->hash);
    }
    return hash;
}

/// Which of the first `count` operations a power loss behind them cannot undo: a write or cut that a sync of its
/// file follows, a creation or removal that a sync of the folder follows, and the syncs, which change nothing.
std::vector<bool> Certain(const std::vector<Operation>& operations, std::size_t count) {
    std::vector<bool> certain(count, true);
    std::set<std::string> synced;
    bool folderSynced = false;
    for (std::size_t at = count; at-- > 0;) {
        const Operation& operation = operations[at];
        if (operation.kind == Kind::Sync) {
            synced.insert(operation.name);
        } else if (operation.kind == Kind::SyncDirectory) {
            folderSynced = true;
        } else if (operation.kind == Kind::Create || operation.kind == Kind::Remove) {
            certain[at] = folderSynced;
        } else {
            certain[at] = synced.contains(operation.name);
        }
    }
    return certain;
}

/// A state that a power loss can leave: the operations that reached the disk, in the order in which they did.
struct State {
    std::vector<std::size_t> order;
    std::string how;
    /// Whether the power failed after the last operation.
    bool last = false;
};

Disk Replay(const Disk& start, const std::vector<Operation>& operations, const std::vector<std::size_t>& order) {
    Disk disk = start;
    for (const std::size_t at : order) Apply(disk, operations[at]);
    return disk;
}

/// The states of a power loss after each prefix of `operations`, from the disk as `start`; one of each content.
/// `built` counts them before that.
std::vector<State> CrashStates(const Disk& start, const std::vector<Operation>& operations, std::size_t& built) {
    std::vector<State> states;
    std::unordered_set<std::size_t> seen;
    for (std::size_t count = 0; count <= operations.size(); ++count) {
        const std::string crash =
            "power lost after operation " + std::to_string(count) + " of " + std::to_string(operations.size());
        const auto add = [&](std::vector<std::size_t> order, const std::string& how) {
            ++built;
            if (seen.insert(Hash(Replay(start, operations, order))).second)
                states.push_back({std::move(order), crash + how, count == operations.size()});
        };
        const std::vector<bool> certain = Certain(operations, count);
        std::vector<std::size_t> all(count);
        std::iota(all.begin(), all.end(), 0);
        std::vector<std::size_t> uncertain;
        std::vector<std::size_t> kept;
        std::string lost;
        for (const std::size_t at : all) {
            (certain[at] ? kept : uncertain).push_back(at);
            if (!certain[at]) lost += "; " + Describe(operations, at);
        }
        add(all, ", every operation on the disk");
        add(kept, ", lost" + lost);
        for (const std::size_t missing : uncertain) {
            std::vector<std::size_t> order;
            std::ranges::copy_if(all, std::back_inserter(order), [&](std::size_t at) { return at != missing; });
            add(std::move(order), ", lost " + Describe(operations, missing));
        }
        for (auto first = uncertain.begin(); first != uncertain.end(); ++first) {
            const Operation& write = operations[*first];
            const auto second = std::find_if(first + 1, uncertain.end(), [&](std::size_t at) {
                return operations[at].name == write.name &&
                       (operations[at].kind == Kind::Write || operations[at].kind == Kind::Cut);
            });
            if (write.kind != Kind::Write || second == uncertain.end() || operations[*second].kind != Kind::Write ||
                !write.Overlaps(operations[*second])) {
                continue;
            }
            std::vector<std::size_t> order = all;
            std::swap(order[*first], order[*second]);
            add(std::move(order), ", on the disk in the other order: " + Describe(operations, *first) + " and " +
                                      Describe(operations, *second));
        }
    }
    return states;
}

/// Records the operations on the disk for a scope; each must be in `folder`.
class Recording {
public:
    explicit Recording(const Path& folder) : folder_(std::filesystem::weakly_canonical(folder)) {
        Storage::File::SetRecorder([this](const Storage::File::Operation& done) { Add(done); });
    }
    ~Recording() { Storage::File::SetRecorder({}); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<Operation> operations;

private:
    void Add(const Storage::File::Operation& done) {
        const Path path = done.path;
        const bool ofFolder = done.kind == Kind::SyncDirectory;
        if (std::filesystem::weakly_canonical(ofFolder ? path : path.parent_path()) != folder_)
            ADD_FAILURE() << "An operation outside the folder, on " << done.path;
        Operation operation{
            done.kind,   ofFolder ? std::string() : path.filename().string(),
            done.offset, std::string(reinterpret_cast<const char*>(done.bytes.data()), done.bytes.size()),
            0,           {}};
        if (operation.kind == Kind::Write) {
            operation.firstWhole = (operation.offset + pageSize - 1) / pageSize;
            for (std::uint64_t page = operation.firstWhole; (page + 1) * pageSize <= operation.End(); ++page) {
                operation.whole.push_back(
                    std::make_shared<const Page>(operation.bytes.substr(page * pageSize - operation.offset, pageSize)));
            }
        }
        operations.push_back(std::move(operation));
    }

    Path folder_;
};

/// The container at `path` and its journal, where it has one, as the disk holds them.
Disk DiskAt(const Path& path) {
    Disk disk{{path.filename().string(), ImageOf(ReadBytes(path))}};
    const Path journal = path.string() + journalSuffix;
    if (std::filesystem::exists(journal)) disk.emplace(journal.filename().string(), ImageOf(ReadBytes(journal)));
    return disk;
}

/// Makes `folder` hold the files of `disk` alone, as new files.
void LayOut(const Disk& disk, const Path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    for (const auto& [name, image] : disk) {
        std::ofstream file(folder / name, std::ios::binary);
        for (std::uint64_t page = 0; page < image.pages.size(); ++page) {
            file.write(image.pages[page]->bytes.data(),
                       static_cast<std::streamsize>(std::min(pageSize, image.size - page * pageSize)));
        }
        file.close();
        if (!file) throw std::runtime_error("The state could not be laid out in " + folder.string());
    }
}

std::string Listing(const Disk& disk) {
    std::string listing = "the folder holds";
    for (const auto& [name, image] : disk) listing += " " + name + " of " + std::to_string(image.size) + " bytes;";
    return listing;
}

struct Answer {
    int code;
    std::string status;
};

/// Opens the container and closes it again; answers the opening's status, or else the close's.
Answer OpenAndClose(const Path& path, std::uint32_t access) {
    const Filer filer = OpenContainer(path, access);
    if (Succeeded(*filer)) filer->Close();
    return {Code(*filer), filer->GetStatus().GetPrintString()};
}

/// A session, or the opening that completes a journal, whose power losses the test builds.
struct Case {
    const char* name;
    /// Leaves at `path` the file that `work` starts with, and its journal where it has one; answers what a reader
    /// saw of the file before the session.
    std::function<std::string(const Path& path)> prepare;
    /// Answers the code of the session's `Close`, or of the opening.
    std::function<int(const Path& path)> work;
};

std::string Sample(const Path& path, const std::string& name) {
    WriteBytes(path, ReadBytes(SamplePath(name)));
    return Contents(path);
}

/// The sample with the journal of an append and two edits, whose session was killed once its busy mark was on
/// the disk.
std::string LeftJournal(const Path& path) {
    const std::string before = Sample(path, "container-sequence.h5");
    const pid_t child = fork();
    if (child == 0) {
        const FileHook hook(AtWriteAfterTheJournal(1, [] { std::raise(SIGKILL); }));
        AppendAndEdit(path);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFSIGNALED(status) ||
        !std::filesystem::exists(path.string() + journalSuffix)) {
        throw std::runtime_error("The session was not killed beside its journal");
    }
    return before;
}

const Case cases[] = {
    {"AppendAndEdit", [](const Path& path) { return Sample(path, "container-sequence.h5"); }, AppendAndEdit},
    {"EditAlone",
     [](const Path& path) {
         WriteBytes(path, SmallContainer(path.parent_path() / "small.h5"));
         return Contents(path);
     },
     EditComment},
    {"Append", [](const Path& path) { return Sample(path, "container-sequence.h5"); },
     [](const Path& path) { return AppendMember(path, false); }},
    {"RewriteLarge",
     [](const Path& path) {
         WriteBytes(path, LargeContainer(path.parent_path() / "original.h5"));
         return Contents(path);
     },
     RewriteLarge},
    {"CompletingALeftJournal", LeftJournal,
     [](const Path& path) { return OpenAndClose(path, DataFiler::ReadOnly).code; }},
};

void PrintTo(const Case& session, std::ostream* out) { *out << session.name; }

class PowerLoss : public ScratchTest, public testing::WithParamInterface<Case> {
protected:
    enum Outcome { before, after, refused };

    /// Opens the state at `path` for reading, every other one first for writing, and checks what the openers answer
    /// and leave.
    Outcome Check(const Path& path, bool writerFirst, bool closed) {
        const Path journal = path.string() + journalSuffix;
        if (writerFirst) {
            const Answer writer = OpenAndClose(path, DataFiler::ReadWrite);
            EXPECT_TRUE(writer.code == StatusCode::Success || writer.code == StatusCode::NotOpen) << writer.status;
            EXPECT_EQ(std::filesystem::exists(journal), writer.code != StatusCode::Success) << writer.status;
        }
        const Answer reader = OpenAndClose(path, DataFiler::ReadOnly);
        if (reader.code == StatusCode::Success) {
            EXPECT_FALSE(std::filesystem::exists(journal)) << "beside the file that opened";
            const std::string& seen = Seen(path);
            EXPECT_TRUE(seen == before_ || seen == after_) << "the reader saw\n" << seen;
            if (closed) {
                EXPECT_EQ(seen, after_) << "though the work answered success";
            }
            return seen == before_ ? before : after;
        }
        EXPECT_EQ(reader.code, StatusCode::NotOpen) << reader.status;
        EXPECT_FALSE(closed) << "though the work answered success, the reader was refused: " << reader.status;
        EXPECT_TRUE(std::filesystem::exists(journal)) << "no journal beside the refused file: " << reader.status;
        // The journal beside it completes it for a writer.
        const Answer writer = OpenAndClose(path, DataFiler::ReadWrite);
        EXPECT_EQ(writer.code, StatusCode::Success) << "a writer too was refused: " << writer.status;
        if (writer.code == StatusCode::Success) {
            EXPECT_EQ(Contents(path), after_)
                << "once a writer opened the file that the reader was refused: " << reader.status;
            EXPECT_FALSE(std::filesystem::exists(journal));
        }
        return refused;
    }

    /// What a reader sees of the file at `path`, which opens without a journal: a file of the same bytes as one
    /// read before is read as that one was.
    const std::string& Seen(const Path& path) {
        const std::string bytes = ReadBytes(path);
        const auto [known, isNew] = seen_.try_emplace(std::hash<std::string>()(bytes));
        if (isNew) known->second = Contents(path);
        return known->second;
    }

    std::string before_;
    std::string after_;
    std::map<std::size_t, std::string> seen_;
};

TEST_P(PowerLoss, LeavesTheFileAsBeforeOrAfterOrRefusedBesideTheJournalThatCompletesIt) {
    const Case& session = GetParam();
    const Path path = Scratch("container.h5");
    before_ = session.prepare(path);
    const Disk start = DiskAt(path);
    std::vector<Operation> operations;
    int answered = 0;
    {
        Recording recording(path.parent_path());
        answered = session.work(path);
        operations = std::move(recording.operations);
    }
    after_ = Contents(path);
    ASSERT_NE(before_, after_);
    ASSERT_FALSE(std::filesystem::exists(path.string() + journalSuffix));

    std::size_t built = 0;
    const std::vector<State> states = CrashStates(start, operations, built);
    std::array<int, 3> outcomes{};
    int broken = 0;
    const Path folder = Scratch("state");
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (const State& state : states) {
        const Disk disk = Replay(start, operations, state.order);
        SCOPED_TRACE(state.how + "; " + Listing(disk));
        LayOut(disk, folder);
        const int failures = result.total_part_count();
        const bool writerFirst = (&state - states.data()) % 2 == 1;
        ++outcomes[Check(folder / path.filename(), writerFirst, state.last && answered == StatusCode::Success)];
        // The first few that break the rule tell enough.
        if (result.total_part_count() > failures && ++broken == 10) break;
    }
    const std::string counts =
        std::to_string(operations.size()) + " operations, " + std::to_string(built) + " states built, " +
        std::to_string(states.size()) + " distinct: " + std::to_string(outcomes[before]) + " before, " +
        std::to_string(outcomes[after]) + " after, " + std::to_string(outcomes[refused]) + " refused" +
        (broken > 0 ? ", " + std::to_string(broken) + " broke the rule" : std::string());
    RecordProperty("states", counts);
    std::cout << session.name << ": " << counts << std::endl;
    EXPECT_GT(outcomes[after], 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PowerLoss, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
