#include "dodivizod/storage/Platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>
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
    // A created file is readable too, so that a writer can see what another has changed in it.
    return always | (mode == File::Mode::Create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR);
}

int OpenFile(const std::string& path, File::Mode mode) {
    const int descriptor = open(path.c_str(), OpenFlags(mode), 0666);
    // A file that its owner may write but not read can still be created.
    if (descriptor < 0 && errno == EACCES && mode == File::Mode::Create)
        return open(path.c_str(), (OpenFlags(mode) & ~O_RDWR) | O_WRONLY, 0666);
    return descriptor;
}

}  // namespace

File::File(const std::string& path, Mode mode) : descriptor_(OpenFile(path, mode)) {
    if (descriptor_ < 0) {
        const int error = errno;
        throw Failure(StatusCode::NotOpen, "Failed to open the file; File Name: \"" + path + "\"; Error Number: " +
                                               std::to_string(error) + "Message: " + Reason(error));
    }
    readable_ = (fcntl(descriptor_, F_GETFL) & O_ACCMODE) != O_WRONLY;
    try {
        knownSize_ = Size();
    } catch (...) {
        close(descriptor_);
        throw;
    }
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
    if (done > 0) knownSize_ = std::max(knownSize_, offset + done);
    return done;
}

void File::Write(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (WriteSome(offset, bytes) != bytes.size()) throw Failure(StatusCode::WriteFailed, Reason(errno));
}

bool File::Truncate(std::uint64_t size) {
    if (ftruncate(descriptor_, static_cast<off_t>(size)) != 0) return false;
    knownSize_ = size;
    return true;
}

void File::Close() {
    if (close(std::exchange(descriptor_, -1)) != 0) throw Failure(StatusCode::WriteFailed, Reason(errno));
}

namespace {

/// A lock of the whole file that belongs to the open file description, so that two openers in one process exclude
/// each other as two processes do.
bool LockWholeFile(int descriptor, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    while (fcntl(descriptor, F_OFD_SETLK, &range) != 0) {
        if (errno == EAGAIN || errno == EACCES) return false;
        if (errno != EINTR) return true;
    }
    return true;
}

}  // namespace

File::WriterStep::WriterStep(File& file) : file_(file) {
    // Polled, because a blocking wait could not give up; other writers hold it only while they write.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto pause = std::chrono::microseconds(100);
    while (!LockWholeFile(file_.descriptor_, F_WRLCK)) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw Failure(StatusCode::LockTimeout, "Another writer held the file for ten seconds");
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20'000));
    }
}

File::WriterStep::~WriterStep() { LockWholeFile(file_.descriptor_, F_UNLCK); }

}  // namespace Vosk::Dodivizod::Storage
