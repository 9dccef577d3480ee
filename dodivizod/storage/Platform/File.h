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
    /// `ReadOwn` opens only a file that the path itself names, never through a symbolic link, and `CreateNew` only
    /// a file that did not exist, so neither can be led to another file.
    enum class Mode { Read, ReadOwn, ReadWrite, ReadWriteOrCreate, Create, CreateNew };
    enum class Lock { Shared, Exclusive };
    /// The moments in opening and locking at which a test may step in.
    enum class Moment {
        Opening,  ///< before the file is opened
        Opened,   ///< after the file is opened; for a `Create`, before it is cut under the exclusive lock
        Waiting,  ///< another opener holds the whole-file lock that is asked for, before the wait
        Locked,   ///< the outermost whole-file lock is held, before its holder looks at the file
        Writing,  ///< before each write to the file; a hook that throws makes the write fail with its exception
    };
    using TestHook = std::function<void(Moment moment, const std::string& path)>;

    /// What a file layer has done to the disk, for tests that build the states that a power loss can leave: each
    /// write, cut, sync, creation and removal, after it succeeded. A `Cut` gives its size as `offset`; the path of a
    /// file is the one it was opened by, taken from the root, and a `SyncDirectory` gives the folder's path.
    struct Operation {
        enum class Kind { Write, Cut, Sync, Create, Remove, SyncDirectory };
        Kind kind;
        const std::string& path;
        std::uint64_t offset = 0;
        std::span<const std::byte> bytes = {};
    };
    using Recorder = std::function<void(const Operation& operation)>;

    /// What the system tells of an open file: which one it is, who may change it, and its change time, which every
    /// write, cut or change of its mode moves.
    struct Facts {
        dev_t device = 0;
        ino_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t changeSeconds = 0;
        std::int64_t changeNanoseconds = 0;
        uid_t owner = 0;
        gid_t group = 0;
        mode_t mode = 0;
        nlink_t links = 0;

        bool IsRegular() const;
        /// Whether `user` may write such a file, by its owner, group and mode; the superuser may write any.
        bool MayBeWrittenBy(uid_t user) const;
        /// Whether nobody may write such a file, as far as the modes tell, who may not write `file`.
        bool MayBeWrittenOnlyByWritersOf(const Facts& file) const;
    };

    /// Fails with `NotOpen` and the system's reason. `Create` cuts a file that holds bytes, under the exclusive lock,
    /// so never while another writer is within its step, and never while another filer has the file open.
    File(const std::string& path, Mode mode);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    /// Only while no lock scope or `SharedRead` of it is open.
    File(File&& other) noexcept;
    File& operator=(File&&) = delete;

    std::uint64_t Size() const;
    /// Fails with `ReadFailed`.
    Facts GetFacts() const;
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
    /// The name of this very file, from the root and without links, whatever name or link it was opened by. Fails
    /// with `NotOpen` when the file has no such name now.
    std::string OwnPath() const;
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
    /// Waits until what was written, and the file's size and change time, have reached the disk. Fails with
    /// `WriteFailed`.
    void Sync();
    /// Waits until the folder that holds the file has its entries on the disk, so that the file is found there after
    /// a power loss. Fails with `WriteFailed`.
    void SyncDirectory();
    /// Takes the file's name away, if the path still names this file; false when it names another or none. Fails
    /// with `WriteFailed`.
    bool Unlink();
    /// Whether this is the process that opened the file. A child of a fork shares the opener's open file, its locks
    /// included, so nothing keeps the two apart: in any other process every write, cut, lock and close of a file that
    /// was opened for writing fails with `WriteFailed`, and the file is left to its opener.
    bool InOpenersProcess() const;
    /// Fails with `WriteFailed` outside the opener's process, for a file opened for writing.
    void RequireOpenersProcess() const;
    /// Fails with `WriteFailed` outside the opener's process, whatever the mode.
    void RequireOwnProcess() const;
    /// Some file systems report a failed write only now, with `WriteFailed`. The file is closed all the same, and in
    /// the opener's process its locks are released first: a forked child that still holds the open file would keep
    /// them otherwise.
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
    /// Waits until a write made now would give the file of `facts`, taken since its last change, a later change time
    /// than they hold: the system may stamp a change with a clock that moves in steps of some milliseconds, and a
    /// file system may keep the stamps in steps of up to a second.
    static void AwaitLaterChangeTime(const Facts& facts);
    /// The facts of what `path` itself names, a link not followed; none when it names nothing. Fails with
    /// `ReadFailed` when it cannot be looked up.
    static std::optional<Facts> FactsOf(const std::string& path);
    /// Whether `path` names something. Fails with `ReadFailed` when it cannot be looked up.
    static bool Exists(const std::string& path);

    /// For tests: called at each `Moment` with the path of the file. Set it while no file is in use; an empty
    /// hook removes it.
    static void SetTestHook(TestHook hook);
    /// For tests: called after each operation on the disk. Set it while no file is in use; an empty one removes it.
    static void SetRecorder(Recorder recorder);

private:
    void Step(Moment moment) const;
    void Record(Operation::Kind kind, std::uint64_t offset = 0, std::span<const std::byte> bytes = {}) const;
    void ReleaseOpenFileLocks() noexcept;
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
    /// Whether a `TryLock` or `HoldOpenersLock` holds the lock of the whole file.
    bool flocked_ = false;
    /// The size under an accepted exclusive lock, which only this opener changes.
    std::optional<std::uint64_t> accepted_;
    mutable SharedRead* reading_ = nullptr;
};

}  // namespace Vosk::Dodivizod::Storage
