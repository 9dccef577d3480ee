#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage::Staging {

struct JournalClosing;

/// The changes of a session to what a file held when it was opened, kept beside the file until they are all in it,
/// under the file's own path with "-journal" behind it.
///
/// A journal is a run of pages of the file and, once it is complete, an index with each page's place in the file and
/// checksum, then a closing record: the commit mark. The record holds the file's final size and what the file was at
/// the commit (its file system, file number, size and change time, and a checksum of its first page), and a checksum
/// of its own. The pages go into the file behind a busy mark, which carries the session's number, in the file's first
/// bytes; those bytes go in last. How each step survives a crash, and what the next opener makes of a journal that a
/// session left, the head of Journal.cpp lays out.
///
/// A journal is made anew, exclusively and for its maker alone, and a journal that a session left is opened only
/// where its path names a regular file itself. Every call fails outside the process that made or opened the journal.
/// The `StagedFile` that writes a file owns its journal; one thread uses it.
class Journal {
public:
    static constexpr std::size_t pageSize = 4096;
    using PageSpan = std::span<std::byte, pageSize>;

    static std::string PathFor(const std::string& filePath);

    /// Begins an empty journal beside the file. Fails with `WriteFailed`, naming the path, when anything lies there.
    explicit Journal(const std::string& filePath);

    /// Keeps `pages`, which lie one behind the other, each for the page of the file at its entry of `offsets`, in
    /// place of any kept for it before. Fails with `WriteFailed`, and then keeps either the page or the one before
    /// for each offset.
    void Put(std::span<const std::uint64_t> offsets, std::span<const std::byte> pages);
    /// Fills `page` with the page kept for `offset`; false when none is. Fails with `ReadFailed`.
    bool Get(std::uint64_t offset, PageSpan page) const;
    /// Copies what the kept pages hold of the stretch of the file at `offset` into `bytes`. Fails with `ReadFailed`.
    void Overlay(std::uint64_t offset, std::span<std::byte> bytes) const;

    /// Writes the index and the closing record, and waits until the journal is on the disk: from now on it holds the
    /// session's changes to `file`, which then has `finalSize` bytes, no more than now. The file must be on the disk
    /// as it is now. Fails with `WriteFailed`.
    void Commit(const File& file, std::uint64_t finalSize);
    /// Puts the committed pages into `file`, gives it its final size, and removes the journal. Fails with
    /// `WriteFailed`, and the journal then stays for the next opener.
    void Apply(File& file);
    /// Removes the journal: its changes are given up. Never throws, since it cleans up after a failure.
    void Discard() noexcept;

    /// For an opener of the file that may write it and holds its exclusive lock: puts a journal that a session left
    /// beside the file into it, or discards it, or leaves it, as the head of Journal.cpp lays out. Fails with
    /// `NotOpen` where the file can be neither completed nor trusted as it is.
    static void Settle(File& file, const std::string& filePath);
    /// For a reader that holds the file's shared lock and has let an opener that may write settle the journal
    /// first: fails with `NotOpen` where the file could be completed only by such an opener, with `unwritable`, why
    /// none could be had, or can be neither completed nor trusted as it is.
    static void RequireSettled(const File& file, const std::string& filePath, const std::string& unwritable);
    /// For a `Create` that holds the file's exclusive lock, before it gives up the file's content: fails with
    /// `NotOpen` where anything but a journal that this opener may remove lies at the journal's path.
    static void RequireRemovable(const File& file, const std::string& filePath);
    /// Whether anything lies at the journal's path. Fails with `ReadFailed` when it cannot be looked up.
    static bool IsLeft(const std::string& filePath) { return File::FactsOf(PathFor(filePath)).has_value(); }

private:
    struct Finding;
    /// Opens a journal that a session left behind, for `Settle`.
    Journal(std::string path, File left);

    static Finding Inspect(const File& file, const std::string& filePath);
    /// Reads and checks the index and pages of a journal whose closing record fits its file; false when any of
    /// them is damaged or lies beyond what the session could have written.
    bool ReadIndex(const JournalClosing& closing, std::uint64_t journalSize);
    void RequireOwnProcess() const;

    std::string path_;
    OwnerProcess maker_;
    File file_;
    /// The slot of each page, by its offset in the file; a slot's page lies at `slot * pageSize` in the journal.
    std::map<std::uint64_t, std::uint64_t> slots_;
    /// The offset in the file and the checksum of each slot's page.
    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint64_t> checksums_;
    /// Once committed; never more than the file's size at the commit.
    std::optional<std::uint64_t> finalSize_;
    /// The number that tells this session's busy mark from another's.
    std::uint64_t session_ = 0;
};

}  // namespace Vosk::Dodivizod::Storage::Staging
