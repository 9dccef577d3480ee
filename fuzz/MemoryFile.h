#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace Vosk::Dodivizod::Fuzz {

/// A file in memory that can be opened by its path.
class MemoryFile {
public:
    explicit MemoryFile(std::span<const std::uint8_t> content) : descriptor_(memfd_create("input", 0)) {
        if (write(descriptor_, content.data(), content.size()) != std::ssize(content)) std::abort();
    }
    ~MemoryFile() { close(descriptor_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

    /// Answers the file's size, or 0 when it does not fit.
    std::size_t CopyTo(std::span<std::uint8_t> target) const {
        if (lseek(descriptor_, 0, SEEK_END) > std::ssize(target)) return 0;
        return static_cast<std::size_t>(pread(descriptor_, target.data(), target.size(), 0));
    }

private:
    int descriptor_;
};

}  // namespace Vosk::Dodivizod::Fuzz
