#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "dodivizod/storage/Platform/Process.h"

namespace Vosk::Dodivizod::Storage {

/// An open file, read and written at given offsets. It has no position and no buffer, so a write that
/// succeeds has reached the operating system.
///
/// Openers, in this process or another, are kept apart by two kinds of lock. Both are advisory: a program that takes
/// neither is not kept out.
///
/// | Lock | Taken by | Held | Keeps out |
/// |---|---|---|---|
/// | `HoldOpenersLock`, shared | each fixed-header filer, reader or writer | while it is open | a `Create` |
/// | `TryLock`, exclusive | a `Create`; a container's writer | for the cut; while it is open | all other openers |
/// | `TryLock`, shared | a container's reader | while it is open | a `Create`; a container's writer |
/// | `ExclusiveLock` | a writer's step; a `Create`'s cut | from its check to its last write | steps, header reads |
/// | `SharedRead` | the read of a header | for that read | steps and cuts |
///
/// `TryLock` and `HoldOpenersLock` are one lock of the whole file (`flock`) in two kinds; the whole-file locks
/// (`ExclusiveLock`, `SharedRead`) are another, and wait for each other where the first refuse at once. All of them
/// belong to the open file, which a forked child shares: only the opener's process takes or releases them.
///
/// Its destructor closes it without a word, so an owner that wrote calls `Close` for the outcome. Having no
/// position, it may be read on several threads at once; a write, `Truncate`, a lock or a `SharedRead` must not
/// overlap another call.
class File {
public:
    enum class Mode { Read, ReadWrite, ReadWriteOrCreate, Create };
    enum class Lock { Shared, Exclusive };
    /// The moments in opening and locking at which a test may step in.
    enum class Moment {
        Opening,  ///< before the file is opened
        Opened,   ///< after a `Create` opened it, before it is cut under the exclusive lock
        Waiting,  ///< another opener holds the whole-file lock that is asked for, before the wait
        Locked,   ///< the outermost whole-file lock is held, before its holder looks at the file
        Writing,  ///< before each write to the file; a hook that throws makes the write fail with its exception
    };
    using TestHook = std::function<void(Moment moment, const std::string& path)>;

    /// Fails with `NotOpen` and the system's reason. `Create` cuts a file that holds bytes, under the exclusive lock,
    /// so never while another writer is within its step, and never while another filer has the file open.
    File(const std::string& path, Mode mode);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t Size() const;
    /// The size that the file had at its opening, or at the end of this opener's last `ExclusiveLock` that was
    /// accepted, or that `SetSeenSize` gave. A `Size` that differs from it under the lock is another writer's change.
    std::uint64_t SeenSize() const { return seenSize_; }
    /// What `SeenSize` answers after a `Truncate` under the lock has failed: no file has that size, so no later
    /// step writes behind what a failed write left.
    static constexpr std::uint64_t unknownSize = std::numeric_limits<std::uint64_t>::max();
    /// For a reader that has found the file whole at `size` bytes under a `SharedRead`: a later `ExclusiveLock`
    /// compares with that.
    void SetSeenSize(std::uint64_t size) { seenSize_ = size; }
    /// False only for a file created where its owner may write but not read it.
    bool CanRead() const { return readable_; }
    /// Whether the path still names this file: not renamed over, nor unlinked. A relative path is taken from the
    /// working directory at the opening, so a later change of directory moves nothing. Fails with `ReadFailed` when
    /// the path cannot be looked up.
    bool IsAtPath() const;
    /// Takes an advisory lock until the file is closed; false when another opener's lock is in the way. Any other
    /// refusal fails with `NotOpen`. It is apart from the whole-file locks.
    bool TryLock(Lock lock);
    /// Takes the openers' lock, shared, until the file is closed: every filer, reader or writer, holds it while it
    /// has the file open, and a `Create` by another opener, which takes it exclusively for its cut, then fails with
    /// `NotOpen`. Fails so too while a creator cuts the file, or a container's writer has it. A `Create` holds it from
    /// its opening on.
    void HoldOpenersLock();

    /// Fills `bytes` as far as the file reaches and answers the count. Fails with `ReadFailed`.
    std::size_t ReadSome(std::uint64_t offset, std::span<std::byte> bytes) const;
    /// Fills all of `bytes`, or fails with `ShortRead`.
    void Read(std::uint64_t offset, std::span<std::byte> bytes) const;
    /// Writes `bytes` as far as the file takes them and answers the count: fewer when the disk is full or the
    /// write fails, with the reason in `errno`.
    [[nodiscard]] std::size_t WriteSome(std::uint64_t offset, std::span<const std::byte> bytes);
    /// Fails with `WriteFailed` and the system's reason.
    void Write(std::uint64_t offset, std::span<const std::byte> bytes);
    /// Cuts the file to `size` bytes; false when that is not possible.
    bool Truncate(std::uint64_t size);
    /// Waits until what was written has reached the disk. Fails with `WriteFailed`.
    void Sync();
    /// Waits until the directory that holds `path` has its entries on the disk, so that a file just made there is
    /// found after a power loss. Fails with `WriteFailed`.
    static void SyncDirectoryOf(const std::string& path);
    /// Whether this is the process that opened the file. A child of a fork shares the opener's open file, its locks
    /// included, so nothing keeps the two apart: in any other process every write, cut, lock and close of a file that
    /// was opened for writing fails with `WriteFailed`, and the file is left to its opener.
    bool InOpenersProcess() const;
    /// Fails with `WriteFailed` outside the opener's process.
    void RequireOpenersProcess() const;
    /// Some file systems report a failed write only now, with `WriteFailed`. The file is closed all the same.
    void Close();

    /// Holds the file's exclusive whole-file lock for a scope, so that what a writer checks and then writes is one
    /// step for every other opener that takes a whole-file lock, in this process or another. Within the scope, the
    /// same opener may take it again, and a `SharedRead` takes nothing more; the outermost scope releases it.
    ///
    /// It waits ten seconds for the lock, then fails with `LockTimeout`. Another failure of the lock call fails with
    /// `WriteFailed`, except on a file system that has no such locks, where the step goes on without one. The file
    /// must be open for writing.
    class ExclusiveLock {
    public:
        explicit ExclusiveLock(File& file);
        ~ExclusiveLock();
        ExclusiveLock(const ExclusiveLock&) = delete;
        ExclusiveLock& operator=(const ExclusiveLock&) = delete;

        File& GetFile() const { return file_; }
        /// For a holder that has found the file, of `size` bytes, as it last saw it, or has read what others added:
        /// from now on the lock's writes keep count of the size, and the file as the outermost scope leaves it
        /// becomes the `SeenSize`.
        void Accept(std::uint64_t size) { file_.accepted_ = size; }
        /// The file's size, counted since `Accept` without a call to the system.
        std::uint64_t Size() const { return file_.accepted_ ? *file_.accepted_ : file_.Size(); }

    private:
        File& file_;
    };

    /// Holds the file's shared whole-file lock for a scope, so that no writer that takes the exclusive one is halfway
    /// through while its holder reads. Given a `start`, it keeps a copy of the bytes that are read from there on, so
    /// that a parser and a later check see the same bytes, read once. It waits and fails as `ExclusiveLock` does,
    /// with `ReadFailed`. Under an `ExclusiveLock` it takes no lock of its own.
    class SharedRead {
    public:
        explicit SharedRead(const File& file, std::optional<std::uint64_t> start = std::nullopt);
        ~SharedRead();
        SharedRead(const SharedRead&) = delete;
        SharedRead& operator=(const SharedRead&) = delete;

        /// The first `size` bytes from `start` as they were last read in this scope, or fewer where the file ends.
        /// Bytes that were not read are read now, still under the lock.
        std::string Bytes(std::uint64_t size);

    private:
        friend class File;
        void Keep(std::uint64_t offset, std::span<const std::byte> bytes);

        const File& file_;
        std::optional<std::uint64_t> start_;
        std::string kept_;
        SharedRead* outer_;
    };

    /// Removes the file that `path` names; false when there was none. Fails with `WriteFailed`.
    static bool Remove(const std::string& path);
    /// Whether `path` names something. Fails with `ReadFailed` when it cannot be looked up.
    static bool Exists(const std::string& path);

    /// For tests: called at each `Moment` with the path of the file. Set it while no file is in use; an empty
    /// hook removes it.
    static void SetTestHook(TestHook hook);

private:
    void Step(Moment moment) const;
    /// Fails outside the opener's process.
    void RequireOwnLocks(Lock lock) const;
    void TakeLock(Lock lock) const;
    void ReleaseLock() const;

    std::string path_;
    // The path from the working directory at the opening, for `IsAtPath`.
    std::string fromRoot_;
    int descriptor_ = -1;
    std::uint64_t seenSize_ = 0;
    // While this opener holds the file, no other file can take its number on the device, so a path that leads to
    // them leads to this file, and this file has a link.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool readable_ = true;
    bool writable_ = false;
    OwnerProcess opener_;
    // The whole-file locks belong to the open file description, so one held lock serves the nested scopes.
    mutable int lockDepth_ = 0;
    mutable bool exclusive_ = false;
    /// False while no lock is held, and on a file system without locks.
    mutable bool locked_ = false;
    /// The size under an accepted exclusive lock, which only this opener changes.
    std::optional<std::uint64_t> accepted_;
    mutable SharedRead* reading_ = nullptr;
};

}  // namespace Vosk::Dodivizod::Storage
