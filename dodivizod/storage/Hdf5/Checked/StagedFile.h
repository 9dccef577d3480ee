#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// The bytes of a container file as the HDF5 library sees them: a file in which no write fails.
///
/// The library does not survive a write that fails while it closes a file. So the first failure is only recorded,
/// for the filer to ask about, and from then on writes stay in memory, where the library can read them back.
///
/// Changes to what the file held when it was opened also wait in memory, until `Close` has seen everything that they
/// refer to reach the disk. A full disk therefore leaves the file as it was, unless the changes outgrew `stagingLimit`.
///
/// The file is locked the way the library locks it: against writers, and for writing against readers too.
///
/// The `ContainerFile` and its `FileDriver` share it: the library may keep a damaged file open after a failed close.
class StagedFile {
public:
    enum class Mode { Read, Update, Create };

    /// Fails with `NotOpen`.
    StagedFile(const std::string& path, Mode mode);

    std::uint64_t Size() const { return size_; }
    void Resize(std::uint64_t size) { size_ = size; }
    /// What has not been written yet reads as zeros.
    void Read(std::uint64_t offset, std::span<std::byte> bytes) const;
    void Write(std::uint64_t offset, std::span<const std::byte> bytes) noexcept;

    bool IsIntact() const { return !failed_; }
    /// Fails with `WriteFailed` once a write has failed.
    void RequireIntact() const;
    /// Completes the file when `keepChanges` and no write has failed; else takes back what was added to it.
    void Close(bool keepChanges);

private:
    static constexpr std::size_t pageSize = 4096;
    static constexpr std::size_t stagingLimit = std::size_t{16} << 20;
    using Page = std::array<std::byte, pageSize>;

    template <class Step>
    void Record(Step&& step) noexcept;
    void ReadDisk(std::uint64_t offset, std::span<std::byte> bytes) const;
    void Stage(std::uint64_t offset, std::span<const std::byte> bytes);
    void WriteStaged();
    void SetDiskSize(std::uint64_t size);

    File file_;
    Mode mode_;
    std::uint64_t formerSize_ = 0;
    std::uint64_t size_ = 0;
    std::map<std::uint64_t, Page> staged_;  // By offset.
    bool formerContentChanged_ = false;
    bool failed_ = false;
    std::string failureReason_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
