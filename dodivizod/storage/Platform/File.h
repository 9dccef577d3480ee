#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Vosk::Dodivizod::Storage {

/// An open file, read and written at given offsets. It has no position and no buffer, so a write that
/// succeeds has reached the operating system. Other openers of the file are not excluded.
///
/// Its destructor closes it without a word, so an owner that wrote calls `Close` for the outcome. Having no
/// position, it may be read on several threads at once; a write or `Truncate` must not overlap another call.
class File {
public:
    enum class Mode { Read, ReadWrite, ReadWriteOrCreate, Create };
    enum class Lock { Shared, Exclusive };

    /// Fails with `NotOpen` and the system's reason. `Create` truncates a file that exists.
    File(const std::string& path, Mode mode);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t Size() const;
    /// The size that this opener found at its opening or left with its last write or `Truncate`. Another
    /// writer's change shows as a `Size` that differs from it.
    std::uint64_t KnownSize() const { return knownSize_; }
    /// False only for a file created where its owner may write but not read it.
    bool CanRead() const { return readable_; }
    /// Takes an advisory lock until the file is closed; false when another opener's lock is in the way. A file
    /// system without locks never refuses.
    bool TryLock(Lock lock);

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
    /// Some file systems report a failed write only now, with `WriteFailed`. The file is closed all the same.
    void Close();

    /// Holds the file's exclusive advisory lock for a scope, so that what a writer checks and then writes is one step
    /// for every other opener that takes it, in this process or another. It waits ten seconds for it, then fails with
    /// `LockTimeout`. The file must be open for writing. It is apart from `TryLock`'s lock, and a file system without
    /// locks never refuses it.
    class WriterStep {
    public:
        explicit WriterStep(File& file);
        ~WriterStep();
        WriterStep(const WriterStep&) = delete;
        WriterStep& operator=(const WriterStep&) = delete;

    private:
        File& file_;
    };

private:
    int descriptor_;
    std::uint64_t knownSize_ = 0;
    bool readable_ = true;
};

}  // namespace Vosk::Dodivizod::Storage
