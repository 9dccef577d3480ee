#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// The changes of a session to what a container file held when it was opened, kept beside the file until they are
/// all in it, under the file's path with "-journal" behind it.
///
/// A journal is a run of pages of the file and, once it is complete, an index with each page's place in the file and
/// checksum, then a closing record with the file's final size, what its size and first page were at the commit, and a
/// checksum of the index: the commit mark. The pages go in behind a busy mark in the file's first bytes,
/// and the first page, which holds the signature, goes in last. Only a complete journal goes into the file, so a
/// session that ends at any moment leaves the file with all of its changes or with none. The next opener finishes a
/// journal that a session left behind, under the file's exclusive lock. A complete one goes into the file while the
/// file is as the session left it: untouched since the commit, or bearing the session's busy mark. Any other is
/// discarded: one that ended before its commit mark, and one whose file holds all its pages already or has been
/// changed since by a later session or another program. No session that reported success leaves a journal.
///
/// The `StagedFile` that writes a file owns its journal; one thread uses it.
class Journal {
public:
    static constexpr std::size_t pageSize = 4096;
    using PageSpan = std::span<std::byte, pageSize>;

    static std::string PathFor(const std::string& filePath);
    /// Whether a journal lies beside the file.
    static bool IsLeft(const std::string& filePath) { return File::Exists(PathFor(filePath)); }

    /// Begins an empty journal beside the file, in place of any that lies there. Fails with `WriteFailed`.
    explicit Journal(const std::string& filePath);

    /// Keeps `pages`, which lie one behind the other, each for the page of the file at its entry of `offsets`, in
    /// place of any kept for it before. Fails with `WriteFailed`, and then keeps either the page or the one before
    /// for each offset.
    void Put(std::span<const std::uint64_t> offsets, std::span<const std::byte> pages);
    /// Fills `page` with the page kept for `offset`; false when none is. Fails with `ReadFailed`.
    bool Get(std::uint64_t offset, PageSpan page) const;
    /// Copies what the kept pages hold of the stretch of the file at `offset` into `bytes`. Fails with `ReadFailed`.
    void Overlay(std::uint64_t offset, std::span<std::byte> bytes) const;

    /// Writes the index and the commit mark: from now on the journal holds the session's changes to `file`, which
    /// then has `finalSize` bytes. With `toDisk`, waits until the journal is on the disk. Fails with `WriteFailed`.
    void Commit(const File& file, std::uint64_t finalSize, bool toDisk);
    /// Puts the committed pages into `file`, gives it its final size, and removes the journal. Fails with
    /// `WriteFailed`, and the journal then stays for the next opener.
    void Apply(File& file, bool toDisk);
    /// Removes the journal: its changes are given up. Never throws, since it cleans up after a failure.
    void Discard() noexcept;

    /// For an opener of a container that holds its exclusive lock: puts a journal that an earlier session left beside
    /// the file into it, or discards it, as above. False when there was none. Fails with `NotOpen` when the file bears
    /// the session's busy mark and the journal is damaged, since only the journal could complete the file.
    static bool FinishLeftChanges(File& file, const std::string& filePath);
    /// Whether a session that ended early was putting its pages into the file: then it begins with a mark that no
    /// reader takes for a container, and only its journal completes it.
    static bool IsBusy(const File& file);

private:
    struct Left {};
    /// How the session that a journal was left by ended.
    enum class Ending {
        Incomplete,  ///< before the commit mark: the file holds none of its changes
        Committed,   ///< after it: the file may hold a part of them
        Damaged,     ///< after it, but a page no longer matches its checksum
    };
    /// Opens a journal that a session left behind; without a final size unless it was committed intact.
    Journal(const std::string& filePath, Left);
    Ending ReadIndex();

    std::string path_;
    File file_;
    /// The slot of each page, by its offset in the file; a slot's page lies at `slot * pageSize` in the journal.
    std::map<std::uint64_t, std::uint64_t> slots_;
    /// The offset in the file and the checksum of each slot's page.
    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint64_t> checksums_;
    /// Once committed.
    std::optional<std::uint64_t> finalSize_;
    Ending left_ = Ending::Incomplete;
    /// The file's size and a checksum of its first page at the commit, and the number that tells this session's busy
    /// mark from another's.
    std::uint64_t sizeAtCommit_ = 0;
    std::uint64_t firstPageAtCommit_ = 0;
    std::uint64_t session_ = 0;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
