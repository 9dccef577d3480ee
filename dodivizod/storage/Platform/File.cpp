#include "dodivizod/storage/Platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {
namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

int OpenFlags(File::Mode mode) {
    // Without O_NONBLOCK, opening a pipe would wait for its other end. It means nothing to a regular file.
    constexpr int always = O_CLOEXEC | O_NONBLOCK;
    if (mode == File::Mode::Read) return always | O_RDONLY;
    if (mode == File::Mode::ReadWriteOrCreate) return always | O_RDWR | O_CREAT;
    return always | (mode == File::Mode::Create ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR);
}

}  // namespace

File::File(const std::string& path, Mode mode) : descriptor_(open(path.c_str(), OpenFlags(mode), 0666)) {
    if (descriptor_ >= 0) return;
    const int error = errno;
    throw Failure(StatusCode::NotOpen, "Failed to open the file; File Name: \"" + path +
                                           "\"; Error Number: " + std::to_string(error) + "Message: " + Reason(error));
}

File::~File() {
    if (descriptor_ >= 0) close(descriptor_);
}

std::uint64_t File::Size() const {
    struct stat facts {};
    if (fstat(descriptor_, &facts) != 0) throw Failure(StatusCode::ReadFailed, "Seek to the end of file failed");
    return static_cast<std::uint64_t>(facts.st_size);
}

bool File::TryLock(Lock lock) {
    return flock(descriptor_, LOCK_NB | (lock == Lock::Shared ? LOCK_SH : LOCK_EX)) == 0 || errno != EWOULDBLOCK;
}

std::size_t File::ReadSome(std::uint64_t offset, std::span<std::byte> bytes) const {
    if (offset > std::numeric_limits<off_t>::max() - bytes.size()) {
        throw Failure(StatusCode::ReadFailed, "Seek to the data offset failed");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pread(descriptor_, &bytes[done], bytes.size() - done, static_cast<off_t>(offset + done));
        if (count == 0) break;
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (errno != EINTR) {
            throw Failure(StatusCode::ReadFailed, Reason(errno));
        }
    }
    return done;
}

void File::Read(std::uint64_t offset, std::span<std::byte> bytes) const {
    if (ReadSome(offset, bytes) != bytes.size()) throw Failure(StatusCode::ShortRead);
}

std::size_t File::WriteSome(std::uint64_t offset, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pwrite(descriptor_, &bytes[done], bytes.size() - done, static_cast<off_t>(offset + done));
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

void File::Write(std::uint64_t offset, std::span<const std::byte> bytes, const char* message) {
    if (WriteSome(offset, bytes) != bytes.size())
        throw Failure(StatusCode::WriteFailed, message != nullptr ? message : Reason(errno));
}

bool File::Truncate(std::uint64_t size) { return ftruncate(descriptor_, static_cast<off_t>(size)) == 0; }

void File::Close() {
    if (close(std::exchange(descriptor_, -1)) != 0) throw Failure(StatusCode::WriteFailed, Reason(errno));
}

}  // namespace Vosk::Dodivizod::Storage
