// How a session's changes reach a file through its journal, and why no crash leaves a part of them.
//
// A write that the system has taken may still be lost in a power loss until the file is synced, and writes since
// the last sync may reach the disk in any order. So each step below waits for the disk before the next one depends
// on it. "Crash" means a kill, an I/O error or a power loss.
//
// 1. The session's additions behind the file's former end are in the file, which is given at least its final size,
//    and synced. A crash: the file holds its former content, and behind it bytes that nothing in it refers to.
// 2. The session waits until the clock has passed the file's change time by the file system's step, so that any
//    later write of the file, by anyone, moves it. Then the journal's pages, index and closing record are written,
//    and the journal and its folder are synced. The record holds what the file is now, its change time included. A
//    crash: the journal has no intact closing record, or the file is untouched; the next opener discards the journal
//    or completes the file.
// 3. The journal's path must still name the journal itself, and nothing else may; the file's path must name the
//    file, at the size that the session left: else the changes are given up.
// 4. The busy mark, with the session's number, goes into the file's first 16 bytes, and the file is synced. From
//    here on no reader takes the file for what it was. A crash: the mark is on the disk, or the file is untouched.
// 5. Every page goes in, the first one without its first 16 bytes and none behind the final size, so the file keeps
//    its size at the commit until it is cut to its final size; then it is synced. A crash: the file bears the busy
//    mark, and the next opener puts all the pages in again.
// 6. The first 16 bytes go in, in one write that a disk makes whole within its first sector, and the file is synced.
//    A crash: the busy mark is still there, or the file is complete.
// 7. The journal is removed. A crash: a journal that reappears finds its file changed since, and is discarded.
//
// A recovery repeats steps 4 to 7, the busy mark only where the file does not bear it already, so a crash within it
// leaves what a crash of the session there would have left.
//
// What the next opener does with a journal that a session left, by how the journal ended and what the file is now:
//
// | Journal                                           | File is busy            | File is not busy           |
// |---------------------------------------------------|-------------------------|----------------------------|
// | none                                              | refused                 | opens                      |
// | not a regular file itself, one with two names,    | refused, both stay      | opens as it is; the        |
// | one that a user who may not write the file made   |                         | journal stays              |
// | or may write, or one that cannot be read here     |                         |                            |
// | no intact closing record                          | refused, both stay      | journal discarded: the     |
// |                                                   |                         | file holds none of it      |
// | closing record intact, but not of this file       | refused, both stay      | journal discarded: the     |
// | (another session's mark; or moved, changed, cut)  |                         | file holds all or none     |
// | of this file, but an index or a page damaged or   | refused, both stay      | journal discarded: the     |
// | beyond what the session could have written        |                         | file is untouched          |
// | of this file, intact                              | completed: steps 5 to 7 | completed: steps 4 to 7    |
//
// "Of this file" means: bearing the session's busy mark, at its size at the commit or its final size; or, without a
// busy mark, the very file of the commit, on the same file system under the same file number, with its size, change
// time and first page as they were then. A reader cannot complete a file itself: it is refused where an opener that
// may write could have, and takes the file as it is where the journal would only have been discarded.

#include "dodivizod/storage/Staging/Journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Staging/JournalRecords.h"

namespace Vosk::Dodivizod::Storage::Staging {
namespace {

/// The file's first page as it is now; zeros where the file ends.
std::array<std::byte, Journal::pageSize> FirstPage(const File& file) {
    std::array<std::byte, Journal::pageSize> page{};
    static_cast<void>(file.ReadSome(0, page));
    return page;
}

/// The session number of the busy mark that the file bears, if it bears one.
std::optional<Word> BusySession(const File& file) {
    std::array<Word, 2> words{};
    if (file.ReadSome(0, std::as_writable_bytes(std::span(words))) < busyBytes || words[0] != busyMark)
        return std::nullopt;
    return words[1];
}

/// How many pages a journal reads or writes at once.
constexpr std::size_t pagesAtOnce = 256;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

constexpr const char* busyFile = "The file holds a part of the changes of a session that ended early; ";

/// Whether the file is the very one that the session left at its commit, untouched since.
bool IsUntouched(const File& file, const JournalClosing& closing) {
    const File::Facts now = file.GetFacts();
    return static_cast<Word>(now.device) == closing.device && static_cast<Word>(now.inode) == closing.inode &&
           now.size == closing.sizeAtCommit && static_cast<Word>(now.changeSeconds) == closing.changeSeconds &&
           static_cast<Word>(now.changeNanoseconds) == closing.changeNanoseconds &&
           PageChecksum(0, FirstPage(file)) == closing.firstPage;
}

}  // namespace

/// What an opener finds at a file's journal path, and what it does about it.
struct Journal::Finding {
    enum class Verdict {
        None,     ///< nothing to do
        Apply,    ///< a journal of the file, intact: it completes the file
        Discard,  ///< a journal whose file holds all or none of it
        Refuse,   ///< the file bears a busy mark that nothing here can complete
    };
    Verdict verdict = Verdict::None;
    std::string reason;
    std::optional<Journal> journal;
};

std::string Journal::PathFor(const std::string& filePath) { return filePath + "-journal"; }

Journal::Journal(const std::string& filePath)
    : path_(PathFor(filePath)), file_([&] {
          try {
              return File(path_, File::Mode::CreateNew);
          } catch (const Failure& failure) {
              throw Failure(StatusCode::WriteFailed, "The file's journal could not be made at " + Quoted(path_) +
                                                         ", where it must be made anew: " + failure.what());
          }
      }()) {}

Journal::Journal(std::string path, File left) : path_(std::move(path)), file_(std::move(left)) {}

void Journal::RequireOwnProcess() const {
    if (!maker_.IsCurrent()) {
        throw Failure(StatusCode::WriteFailed,
                      "The journal was made in another process, which alone may use it; nothing was done");
    }
}

void Journal::Put(std::span<const std::uint64_t> offsets, std::span<const std::byte> pages) {
    RequireOwnProcess();
    // A page kept before is replaced in its own slot; the new ones follow the last slot, and go in with one write.
    std::vector<std::size_t> added;
    for (std::size_t page = 0; page < offsets.size(); ++page) {
        const std::span<const std::byte> bytes = pages.subspan(page * pageSize, pageSize);
        const auto slot = slots_.find(offsets[page]);
        if (slot == slots_.end()) {
            added.push_back(page);
            continue;
        }
        file_.Write(slot->second * pageSize, bytes);
        checksums_[slot->second] = PageChecksum(offsets[page], bytes);
    }
    if (added.empty()) return;
    std::vector<std::byte> run(added.size() * pageSize);
    for (std::size_t at = 0; at < added.size(); ++at)
        std::memcpy(&run[at * pageSize], &pages[added[at] * pageSize], pageSize);
    file_.Write(offsets_.size() * pageSize, run);
    for (const std::size_t page : added) {
        slots_.emplace(offsets[page], offsets_.size());
        offsets_.push_back(offsets[page]);
        checksums_.push_back(PageChecksum(offsets[page], pages.subspan(page * pageSize, pageSize)));
    }
}

bool Journal::Get(std::uint64_t offset, PageSpan page) const {
    RequireOwnProcess();
    const auto slot = slots_.find(offset);
    if (slot == slots_.end()) return false;
    file_.Read(slot->second * pageSize, page);
    return true;
}

void Journal::Overlay(std::uint64_t offset, std::span<std::byte> bytes) const {
    RequireOwnProcess();
    std::array<std::byte, pageSize> page{};
    const auto end = slots_.lower_bound(offset + bytes.size());
    for (auto slot = slots_.lower_bound(offset - offset % pageSize); slot != end; ++slot) {
        file_.Read(slot->second * pageSize, page);
        const std::uint64_t from = std::max(slot->first, offset);
        const std::uint64_t to = std::min(slot->first + pageSize, offset + bytes.size());
        std::memcpy(&bytes[from - offset], &page[from - slot->first], to - from);
    }
}

void Journal::Commit(const File& file, std::uint64_t finalSize) {
    RequireOwnProcess();
    // The first page goes in last, over the busy mark, so the journal holds it whether the session changed it or not.
    if (!slots_.contains(0)) {
        const std::array<std::uint64_t, 1> first{0};
        Put(first, FirstPage(file));
    }
    std::vector<Word> index;
    index.reserve(offsets_.size() * 2);
    for (std::size_t slot = 0; slot < offsets_.size(); ++slot) {
        index.push_back(offsets_[slot]);
        index.push_back(checksums_[slot]);
    }
    const File::Facts facts = file.GetFacts();
    // Before the commit, so that once a journal on the disk describes the file, any write of it moves its mark.
    File::AwaitLaterChangeTime(facts);
    session_ = std::random_device()();
    session_ = session_ << 32 | std::random_device()();
    JournalClosing closing{beginMark,
                           finalSize,
                           facts.size,
                           static_cast<Word>(facts.device),
                           static_cast<Word>(facts.inode),
                           static_cast<Word>(facts.changeSeconds),
                           static_cast<Word>(facts.changeNanoseconds),
                           PageChecksum(0, FirstPage(file)),
                           session_,
                           offsets_.size(),
                           Checksum(commitMark).Add(std::as_bytes(std::span(index))).Value(),
                           0,
                           commitMark};
    closing.checksum = closing.OwnChecksum();
    const std::uint64_t indexAt = offsets_.size() * pageSize;
    file_.Write(indexAt, std::as_bytes(std::span(index)));
    // The disk need not take the index first: a closing record that reached it without its index or a page fails
    // the index's or the page's checksum before any page goes into the file.
    file_.Write(indexAt + index.size() * sizeof(Word), std::as_bytes(std::span(&closing, 1)));
    file_.Sync();
    // A journal whose name a power loss took away again would leave the file half changed.
    file_.SyncDirectory();
    // So would one that another program took away, replaced or gave another name: the next opener takes only this
    // journal, under this name alone.
    const std::optional<File::Facts> named = File::FactsOf(path_);
    const File::Facts own = file_.GetFacts();
    if (!named || !named->IsRegular() || named->device != own.device || named->inode != own.inode || own.links != 1) {
        throw Failure(StatusCode::WriteFailed, "The journal " + Quoted(path_) +
                                                   " was removed, replaced or linked to as the session went on; "
                                                   "nothing went into the file");
    }
    finalSize_ = finalSize;
}

void Journal::Apply(File& file) {
    RequireOwnProcess();
    if (!finalSize_) throw Failure(StatusCode::General, "The journal has not been committed");
    if (BusySession(file) != session_) {
        const std::array<Word, 2> busy{busyMark, session_};
        file.Write(0, std::as_bytes(std::span(busy)));
        file.Sync();
    }
    std::array<std::byte, pageSize> firstPage{};
    Get(0, firstPage);
    std::vector<std::byte> pages(pagesAtOnce * pageSize);
    for (std::size_t first = 0; first < offsets_.size(); first += pagesAtOnce) {
        const std::size_t count = std::min(pagesAtOnce, offsets_.size() - first);
        file_.Read(first * pageSize, std::span(pages).first(count * pageSize));
        // Pages that follow each other in the file and in the journal go in with one write; the first page's
        // leading bytes, which hold the busy mark, stay for the end.
        for (std::size_t run = 0, end = 0; run < count; run = end) {
            for (end = run + 1; end < count && offsets_[first + end] == offsets_[first + run] + (end - run) * pageSize;)
                ++end;
            // Nothing goes behind the final size, which is no more than the size at the commit that the file keeps
            // until its cut: what lies there is cut, so the file never grows, whatever a record claims.
            const std::uint64_t at = offsets_[first + run];
            const std::size_t skip = at == 0 ? busyBytes : 0;
            const std::uint64_t to = std::min<std::uint64_t>(at + (end - run) * pageSize, *finalSize_);
            if (to > at + skip) file.Write(at + skip, std::span(pages).subspan(run * pageSize + skip, to - at - skip));
        }
    }
    if (!file.Truncate(*finalSize_)) throw Failure(StatusCode::WriteFailed, "Failed to set the size of the file");
    file.Sync();
    file.Write(0, std::span(firstPage).first(busyBytes));
    file.Sync();
    try {
        file_.Unlink();
    } catch (const Failure&) {
        // The file holds all of it now, and has changed since the commit: the next opener discards the journal.
    }
}

void Journal::Discard() noexcept {
    // A forked child would take the opener's journal away.
    if (!maker_.IsCurrent()) return;
    try {
        file_.Unlink();
    } catch (const Failure&) {
        // A journal without its closing record is discarded by the next opener.
    }
}

bool Journal::ReadIndex(const JournalClosing& closing, std::uint64_t journalSize) {
    // Each page lies within what the file held at the commit, once, and the first one is among them; the file ends
    // behind the busy mark, within what it held.
    if (closing.pages == 0 || closing.pages > (closing.sizeAtCommit + pageSize - 1) / pageSize ||
        journalSize != closing.pages * (pageSize + indexEntryBytes) + sizeof(JournalClosing) ||
        closing.finalSize < busyBytes || closing.finalSize > closing.sizeAtCommit) {
        return false;
    }
    std::vector<Word> index(closing.pages * 2);
    file_.Read(closing.pages * pageSize, std::as_writable_bytes(std::span(index)));
    if (Checksum(commitMark).Add(std::as_bytes(std::span(index))).Value() != closing.indexChecksum) return false;
    std::vector<std::byte> pages(pagesAtOnce * pageSize);
    for (std::uint64_t first = 0; first < closing.pages; first += pagesAtOnce) {
        const std::size_t count = std::min<std::uint64_t>(pagesAtOnce, closing.pages - first);
        file_.Read(first * pageSize, std::span(pages).first(count * pageSize));
        for (std::size_t page = 0; page < count; ++page) {
            const Word offset = index[2 * (first + page)];
            const Word checksum = index[2 * (first + page) + 1];
            if (offset % pageSize != 0 || offset >= closing.sizeAtCommit ||
                PageChecksum(offset, std::span(pages).subspan(page * pageSize, pageSize)) != checksum ||
                !slots_.emplace(offset, first + page).second) {
                return false;
            }
            offsets_.push_back(offset);
            checksums_.push_back(checksum);
        }
    }
    if (!slots_.contains(0)) return false;
    finalSize_ = closing.finalSize;
    session_ = closing.session;
    return true;
}

Journal::Finding Journal::Inspect(const File& file, const std::string& filePath) {
    using Verdict = Finding::Verdict;
    const std::string path = PathFor(filePath);
    const std::optional<Word> busy = BusySession(file);
    const auto refuseOrDiscard = [&](std::optional<Journal> journal, const std::string& why) {
        if (busy) return Finding{Verdict::Refuse, busyFile + why, std::nullopt};
        return Finding{Verdict::Discard, {}, std::move(journal)};
    };
    const std::optional<File::Facts> facts = File::FactsOf(path);
    if (!facts) {
        if (!busy) return {};
        return {Verdict::Refuse,
                std::string(busyFile) + "the rest lies in a journal beside the name by which that session opened it",
                std::nullopt};
    }
    // Only a writer of the file may have made its journal, and only a writer may change it.
    const File::Facts fileFacts = file.GetFacts();
    std::optional<File> left;
    std::string foreign;
    if (!facts->IsRegular()) {
        foreign = "it is not a regular file";
    } else {
        try {
            left.emplace(path, File::Mode::ReadOwn);
        } catch (const Failure& failure) {
            foreign = failure.what();
        }
    }
    if (left) {
        const File::Facts journal = left->GetFacts();
        if (!journal.IsRegular() || journal.links != 1 || !fileFacts.MayBeWrittenBy(journal.owner) ||
            !journal.MayBeWrittenOnlyByWritersOf(fileFacts)) {
            foreign = "it was not made by a user who may write the file, or others may change it";
        }
    }
    if (!foreign.empty()) {
        // Neither applied nor removed: it is not this file's to take.
        if (!busy) return {};
        return {Verdict::Refuse, busyFile + Quoted(path) + " is no journal of it: " + foreign, std::nullopt};
    }
    Journal journal(path, std::move(*left));
    const std::uint64_t size = journal.file_.Size();
    JournalClosing closing{};
    if (size >= sizeof(closing))
        journal.file_.Read(size - sizeof(closing), std::as_writable_bytes(std::span(&closing, 1)));
    if (size < sizeof(closing) || !closing.IsIntact())
        return refuseOrDiscard(std::move(journal), "its journal " + Quoted(path) + " has no intact closing record");
    const std::uint64_t fileSize = fileFacts.size;
    const bool fits =
        busy ? *busy == closing.session && (fileSize == closing.sizeAtCommit || fileSize == closing.finalSize)
             : IsUntouched(file, closing);
    if (!fits) {
        return refuseOrDiscard(std::move(journal),
                               "the journal " + Quoted(path) + " is of another session, or the file has changed since");
    }
    if (!journal.ReadIndex(closing, size)) {
        journal.slots_.clear();
        return refuseOrDiscard(std::move(journal), "the rest, in " + Quoted(path) + ", is damaged");
    }
    return {Verdict::Apply, {}, std::move(journal)};
}

void Journal::Settle(File& file, const std::string& filePath) {
    Finding finding = Inspect(file, filePath);
    switch (finding.verdict) {
        case Finding::Verdict::None: return;
        case Finding::Verdict::Refuse: throw Failure(StatusCode::NotOpen, finding.reason);
        case Finding::Verdict::Discard:
            // One that cannot be removed stays; a writer that needs a journal then fails, naming it.
            finding.journal->Discard();
            return;
        case Finding::Verdict::Apply: try { finding.journal->Apply(file);
            } catch (const Failure& failure) {
                throw Failure(StatusCode::NotOpen, "The changes that a session left in " +
                                                       Quoted(finding.journal->path_) +
                                                       " could not be completed: " + failure.what());
            }
            return;
    }
}

void Journal::RequireSettled(const File& file, const std::string& filePath, const std::string& unwritable) {
    const Finding finding = Inspect(file, filePath);
    if (finding.verdict == Finding::Verdict::Refuse) throw Failure(StatusCode::NotOpen, finding.reason);
    if (finding.verdict == Finding::Verdict::Apply) {
        throw Failure(StatusCode::NotOpen,
                      "The file has changes of a session that ended early, in " + Quoted(finding.journal->path_) +
                          ", which only an opener that may write the file can complete" +
                          (unwritable.empty() ? std::string(", and none could do so now")
                                              : ", and it could not be opened for writing here: " + unwritable));
    }
}

void Journal::RequireRemovable(const File& file, const std::string& filePath) {
    const std::string path = PathFor(filePath);
    const std::optional<File::Facts> facts = File::FactsOf(path);
    if (!facts) return;
    if (!facts->IsRegular() || !file.GetFacts().MayBeWrittenBy(facts->owner) || facts->links != 1) {
        throw Failure(StatusCode::NotOpen, "The file is not created anew: " + Quoted(path) +
                                               ", where its journal would lie, holds something else");
    }
}

}  // namespace Vosk::Dodivizod::Storage::Staging
