#include "dodivizod/storage/Hdf5/Checked/Journal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <random>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

using Word = std::uint64_t;

constexpr Word beginMark = 0x314C4E524A5A4444;   // "DDZJRNL1" as it lies in the file
constexpr Word commitMark = 0x444554544D4D4F43;  // "COMMITED"
/// What the file's first bytes hold, with the session's number behind it, while its pages are being put in: the first
/// page, which holds a container's signature, goes in last. No reader takes such a file for a container.
constexpr Word busyMark = 0x2159535542435A44;  // "DZCBUSY!"

/// What follows the index. Its checksum covers the index and the fields before it.
struct Closing {
    Word begin;
    Word finalSize;
    /// The file's size at the commit, and a checksum of its first page then, as they are until the pages go in.
    Word sizeAtCommit;
    Word firstPageAtCommit;
    /// The session's number, which the busy mark carries.
    Word session;
    Word pages;
    Word checksum;
    Word commit;
};
constexpr std::size_t indexEntryBytes = 2 * sizeof(Word);

/// A checksum of words: four lanes of multiply and rotate, folded and mixed. It sees every bit of every word and
/// where the word stands, which is all that a torn or partly written journal can change.
class Checksum {
public:
    explicit Checksum(Word seed) : lanes_{seed + prime1 + prime2, seed + prime2, seed, seed - prime1} {}

    Checksum& Add(std::span<const std::byte> bytes) {
        std::size_t at = 0;
        for (; at + 4 * sizeof(Word) <= bytes.size(); at += 4 * sizeof(Word)) {
            for (std::size_t lane = 0; lane < 4; ++lane) lanes_[lane] = Round(lanes_[lane], Load(bytes, at + 8 * lane));
        }
        for (; at + sizeof(Word) <= bytes.size(); at += sizeof(Word)) lanes_[0] = Round(lanes_[0], Load(bytes, at));
        std::array<std::byte, sizeof(Word)> rest{};
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), rest.begin());
        lanes_[1] = Round(lanes_[1], Load(rest, 0));
        count_ += bytes.size();
        return *this;
    }
    Checksum& Add(Word word) { return Add(std::as_bytes(std::span(&word, 1))); }

    Word Value() const {
        Word value = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                     std::rotl(lanes_[3], 18) + count_;
        value ^= value >> 33;
        value *= prime2;
        value ^= value >> 29;
        value *= prime1;
        return value ^ (value >> 32);
    }

private:
    static constexpr Word prime1 = 0x9E3779B185EBCA87;
    static constexpr Word prime2 = 0xC2B2AE3D27D4EB4F;

    static Word Load(std::span<const std::byte> bytes, std::size_t at) {
        Word word = 0;
        std::memcpy(&word, &bytes[at], sizeof(word));
        return word;
    }
    static Word Round(Word lane, Word word) { return std::rotl(lane + word * prime2, 31) * prime1; }

    std::array<Word, 4> lanes_;
    Word count_ = 0;
};

Word PageChecksum(std::uint64_t offset, std::span<const std::byte> page) { return Checksum(offset).Add(page).Value(); }

Word ClosingChecksum(std::span<const Word> index, const Closing& closing) {
    Checksum checksum(commitMark);
    checksum.Add(std::as_bytes(index));
    for (const Word field : {closing.finalSize, closing.sizeAtCommit, closing.firstPageAtCommit, closing.session})
        checksum.Add(field);
    return checksum.Value();
}

/// The file's first page as it is now; zeros where the file ends.
std::array<std::byte, Journal::pageSize> FirstPage(const File& file) {
    std::array<std::byte, Journal::pageSize> page{};
    static_cast<void>(file.ReadSome(0, page));
    return page;
}

std::array<Word, 2> Leading(std::span<const std::byte> page) {
    std::array<Word, 2> words{};
    std::memcpy(words.data(), page.data(), sizeof(words));
    return words;
}

/// How many pages a journal reads or writes at once.
constexpr std::size_t pagesAtOnce = 256;

}  // namespace

std::string Journal::PathFor(const std::string& filePath) { return filePath + "-journal"; }

Journal::Journal(const std::string& filePath) : path_(PathFor(filePath)), file_(path_, File::Mode::ReadWriteOrCreate) {
    if (file_.Size() > 0 && !file_.Truncate(0))
        throw Failure(StatusCode::WriteFailed, "The journal \"" + path_ + "\" could not be emptied");
}

Journal::Journal(const std::string& filePath, Left) : path_(PathFor(filePath)), file_(path_, File::Mode::Read) {
    left_ = ReadIndex();
    if (left_ == Ending::Committed) return;
    slots_.clear();
    finalSize_.reset();
}

Journal::Ending Journal::ReadIndex() {
    const std::uint64_t size = file_.Size();
    Closing closing{};
    if (size < sizeof(closing)) return Ending::Incomplete;
    file_.Read(size - sizeof(closing), std::as_writable_bytes(std::span(&closing, 1)));
    if (closing.begin != beginMark || closing.commit != commitMark || closing.pages > size / pageSize ||
        size != closing.pages * (pageSize + indexEntryBytes) + sizeof(closing)) {
        return Ending::Incomplete;
    }
    std::vector<Word> index(closing.pages * 2);
    file_.Read(closing.pages * pageSize, std::as_writable_bytes(std::span(index)));
    if (ClosingChecksum(index, closing) != closing.checksum) return Ending::Incomplete;
    sizeAtCommit_ = closing.sizeAtCommit;
    firstPageAtCommit_ = closing.firstPageAtCommit;
    session_ = closing.session;
    // From here on the journal was committed, and a page that does not match its checksum is damage.

    std::vector<std::byte> pages(pagesAtOnce * pageSize);
    for (std::uint64_t first = 0; first < closing.pages; first += pagesAtOnce) {
        const std::size_t count = std::min<std::uint64_t>(pagesAtOnce, closing.pages - first);
        file_.Read(first * pageSize, std::span(pages).first(count * pageSize));
        for (std::size_t page = 0; page < count; ++page) {
            const Word offset = index[2 * (first + page)];
            const Word checksum = index[2 * (first + page) + 1];
            // Every page that a session keeps lies within what the file held at the commit.
            if (offset % pageSize != 0 || offset >= sizeAtCommit_ ||
                PageChecksum(offset, std::span(pages).subspan(page * pageSize, pageSize)) != checksum ||
                !slots_.emplace(offset, first + page).second) {
                return Ending::Damaged;
            }
            offsets_.push_back(offset);
            checksums_.push_back(checksum);
        }
    }
    finalSize_ = closing.finalSize;
    return Ending::Committed;
}

void Journal::Put(std::span<const std::uint64_t> offsets, std::span<const std::byte> pages) {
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
    const auto slot = slots_.find(offset);
    if (slot == slots_.end()) return false;
    file_.Read(slot->second * pageSize, page);
    return true;
}

void Journal::Overlay(std::uint64_t offset, std::span<std::byte> bytes) const {
    std::array<std::byte, pageSize> page{};
    const auto end = slots_.lower_bound(offset + bytes.size());
    for (auto slot = slots_.lower_bound(offset - offset % pageSize); slot != end; ++slot) {
        file_.Read(slot->second * pageSize, page);
        const std::uint64_t from = std::max(slot->first, offset);
        const std::uint64_t to = std::min(slot->first + pageSize, offset + bytes.size());
        std::memcpy(&bytes[from - offset], &page[from - slot->first], to - from);
    }
}

void Journal::Commit(const File& file, std::uint64_t finalSize, bool toDisk) {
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
    sizeAtCommit_ = file.Size();
    firstPageAtCommit_ = PageChecksum(0, FirstPage(file));
    session_ = std::random_device()();
    session_ = session_ << 32 | std::random_device()();
    Closing closing{beginMark, finalSize, sizeAtCommit_, firstPageAtCommit_, session_, offsets_.size(), 0, commitMark};
    closing.checksum = ClosingChecksum(index, closing);
    const std::uint64_t indexAt = offsets_.size() * pageSize;
    file_.Write(indexAt, std::as_bytes(std::span(index)));
    // The commit mark comes last, so that a journal that ends before it is seen as incomplete. The disk need not
    // take the index first: a closing record that reached it without its index fails its checksum, and a page that
    // did not fails its own before any page goes into the file.
    file_.Write(indexAt + index.size() * sizeof(Word), std::as_bytes(std::span(&closing, 1)));
    if (toDisk) {
        file_.Sync();
        // A journal that a power loss took away again would leave the file half changed.
        File::SyncDirectoryOf(path_);
    }
    finalSize_ = finalSize;
}

void Journal::Apply(File& file, bool toDisk) {
    if (!finalSize_) throw Failure(StatusCode::General, "The journal has not been committed");
    const std::array<Word, 2> busy{busyMark, session_};
    file.Write(0, std::as_bytes(std::span(busy)));
    if (toDisk) file.Sync();
    std::vector<std::byte> pages(pagesAtOnce * pageSize);
    for (std::size_t first = 0; first < offsets_.size(); first += pagesAtOnce) {
        const std::size_t count = std::min(pagesAtOnce, offsets_.size() - first);
        file_.Read(first * pageSize, std::span(pages).first(count * pageSize));
        // Pages that follow each other in the file and in the journal go in with one write.
        for (std::size_t run = 0, end = 0; run < count; run = end) {
            for (end = run + 1; end < count && offsets_[first + end] == offsets_[first + run] + (end - run) * pageSize;)
                ++end;
            const std::size_t from = offsets_[first + run] == 0 ? run + 1 : run;
            if (from < end)
                file.Write(offsets_[first + from], std::span(pages).subspan(from * pageSize, (end - from) * pageSize));
        }
    }
    if (!file.Truncate(*finalSize_)) throw Failure(StatusCode::WriteFailed, "Failed to set the size of the file");
    std::array<std::byte, pageSize> firstPage{};
    Get(0, firstPage);
    file.Write(0, std::span(firstPage).first(std::min<std::uint64_t>(pageSize, *finalSize_)));
    if (toDisk) file.Sync();
    File::Remove(path_);
}

void Journal::Discard() noexcept {
    // A forked child would take the opener's journal away.
    if (!file_.InOpenersProcess()) return;
    try {
        File::Remove(path_);
    } catch (const Failure&) {
        // An incomplete journal is discarded by the next opener.
    }
}

bool Journal::FinishLeftChanges(File& file, const std::string& filePath) {
    if (!IsLeft(filePath)) return false;
    Journal left(filePath, Left{});
    const std::array<std::byte, pageSize> onDisk = FirstPage(file);
    // What the file is now to the journal, which a session that ended early left: no session that reported success
    // leaves one, since its `Close` removes the journal before it answers.
    const bool committed = left.left_ != Ending::Incomplete;
    const bool busy = committed && Leading(onDisk) == std::array<Word, 2>{busyMark, left.session_};
    const bool untouched =
        committed && file.Size() == left.sizeAtCommit_ && PageChecksum(0, onDisk) == left.firstPageAtCommit_;
    if (busy && left.left_ == Ending::Damaged) {
        throw Failure(StatusCode::NotOpen,
                      "The file holds a part of the changes of a session that ended early, and "
                      "the rest, in \"" +
                          left.path_ + "\", is damaged");
    }
    if (left.left_ == Ending::Committed && (busy || untouched)) {
        left.Apply(file, true);
    } else {
        // Ended before its commit mark, or damaged before a page of it went in: the file holds none of its changes.
        // Otherwise it holds them all, or a later session or another program has changed it since, and the journal
        // is no longer this file's.
        File::Remove(left.path_);
    }
    return true;
}

bool Journal::IsBusy(const File& file) { return Leading(FirstPage(file))[0] == busyMark; }

}  // namespace Vosk::Dodivizod::Storage::Hdf5
