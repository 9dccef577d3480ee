#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Platform/File.h"
#include "dodivizod/storage/Staging/Journal.h"

namespace Vosk::Dodivizod::Storage::Staging {

/// The bytes of a file as a library that cannot take a failed write sees them: a file in which no write fails, and
/// which changes on the disk all at once or not at all.
///
/// The first failure is only recorded, for the owner to ask about, and from then on writes stay in memory, where
/// they can be read back.
///
/// What a session adds behind the file's former end goes to the file at once. Changes to what the file held when it
/// was opened wait in memory, and in the file's `Journal` once they outgrow `stagingLimit`. `Close` commits them to
/// the journal and only then puts them into the file, so that a session that ends at any moment, by a kill, an I/O
/// error or a power loss, leaves the file as it was, or with all its changes once the journal has been committed.
/// A session that changes nothing writes nothing.
///
/// Nothing reaches the file unless its path still names it and it has the size that the session's own writes gave
/// it, and nothing in any process but its opener's: otherwise the write fails, and the changes are given up.
///
/// The file is locked the way the library locks it: against writers, and for writing against readers too.
///
/// The `ContainerFile` and its `FileDriver` share it: the library may keep a damaged file open after a failed close.
class StagedFile {
public:
    enum class Mode { Read, Update, Create };

    /// Completes or discards what an earlier session left in the file's journal. Fails with `NotOpen`, also when a
    /// reader finds a journal that it cannot put into the file, and when a `Create` finds something at the journal's
    /// path that it may not remove: then before it gives up the file's content.
    StagedFile(const std::string& path, Mode mode);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    std::uint64_t Size() const { return size_; }
    void Resize(std::uint64_t size) { size_ = size; }
    /// What has not been written yet reads as zeros.
    void Read(std::uint64_t offset, std::span<std::byte> bytes) const;
    void Write(std::uint64_t offset, std::span<const std::byte> bytes) noexcept;

    bool IsIntact() const { return !failed_; }
    /// Fails with `WriteFailed` once a write has failed.
    void RequireIntact() const;
    /// For a write that is about to begin: fails with `WriteFailed` once a write has failed, and when the path no
    /// longer names the file, the file has changed its size since this session last wrote it, or this is not the
    /// opener's process. Then the session's changes are given up.
    void RequireWritable();
    /// Completes the file when `keepChanges` and no write has failed; else takes back what was added to it.
    void Close(bool keepChanges);

private:
    static constexpr std::size_t pageSize = Journal::pageSize;
    static constexpr std::size_t stagingLimit = std::size_t{16} << 20;
    using Page = std::array<std::byte, pageSize>;

    template <class Step>
    void Record(Step&& step) noexcept;
    void ReadDisk(std::uint64_t offset, std::span<std::byte> bytes) const;
    void WriteDisk(std::uint64_t offset, std::span<const std::byte> bytes);
    void Stage(std::uint64_t offset, std::span<const std::byte> bytes);
    void Spill();
    void Commit();
    /// Fails with `WriteFailed` unless the path still names the file, the file has the size that this session
    /// left it with, and this is the opener's process.
    void RequireAsLeft() const;
    /// Whether the file is as this session left it.
    bool IsAsLeft() const noexcept;
    void SetDiskSize(std::uint64_t size);

    std::string path_;
    std::optional<File> file_;
    Mode mode_;
    std::uint64_t formerSize_ = 0;
    std::uint64_t size_ = 0;
    /// The file's size as the session's writes have left it on the disk.
    std::uint64_t diskSize_ = 0;
    std::map<std::uint64_t, Page> staged_;  // By offset.
    std::optional<Journal> journal_;
    bool committed_ = false;
    bool failed_ = false;
    std::string failureReason_;
};

}  // namespace Vosk::Dodivizod::Storage::Staging
