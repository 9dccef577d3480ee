#include "dodivizod/storage/Platform/File.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {
namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

constexpr const char* othersHaveIt = "Another filer has the file open";

/// Whether a lock was refused because the file system or the kernel keeps no such locks: only then may an opener go
/// on without one.
bool IsWithoutLocks(int error) { return error == ENOLCK || error == EINVAL; }

int OpenFlags(File::Mode mode) {
    // Without O_NONBLOCK, opening a pipe would wait for its other end. It means nothing to a regular file.
    constexpr int always = O_CLOEXEC | O_NONBLOCK;
    if (mode == File::Mode::Read) return always | O_RDONLY;
    if (mode == File::Mode::ReadOwn) return always | O_RDONLY | O_NOFOLLOW;
    if (mode == File::Mode::ReadWrite) return always | O_RDWR;
    // A name that exists already, a link among them, fails the creation.
    if (mode == File::Mode::CreateNew) return always | O_RDWR | O_CREAT | O_EXCL;
    // Never O_TRUNC: another writer may be within its step. A created file is readable too, so that a writer can see
    // what another has changed in it.
    return always | O_RDWR | O_CREAT;
}

int OpenFile(const std::string& path, File::Mode mode, bool& readable) {
    readable = true;
    // What only this opener writes, nobody else may.
    const int descriptor = open(path.c_str(), OpenFlags(mode), mode == File::Mode::CreateNew ? 0600 : 0666);
    if (descriptor >= 0 || errno != EACCES || mode != File::Mode::Create) return descriptor;
    // A file that its owner may write but not read can still be created.
    readable = false;
    return open(path.c_str(), (OpenFlags(mode) & ~O_RDWR) | O_WRONLY, 0666);
}

File::TestHook& Hook() {
    static File::TestHook hook;
    return hook;
}

File::Recorder& TheRecorder() {
    static File::Recorder recorder;
    return recorder;
}

File::Facts FactsFrom(const struct stat& facts) {
    return {facts.st_dev,         facts.st_ino,          static_cast<std::uint64_t>(facts.st_size),
            facts.st_ctim.tv_sec, facts.st_ctim.tv_nsec, facts.st_uid,
            facts.st_gid,         facts.st_mode,         facts.st_nlink};
}

/// Whether `user` belongs to `group`, by the system's user and group records.
bool IsMember(uid_t user, gid_t group) {
    std::vector<char> buffer(16384);
    passwd record{};
    passwd* found = nullptr;
    if (getpwuid_r(user, &record, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    if (record.pw_gid == group) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    while (getgrouplist(record.pw_name, record.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count) + 64);
        count = static_cast<int>(groups.size());
    }
    return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

void NotifyRecorder(File::Operation::Kind kind, const std::string& path) {
    if (const File::Recorder& recorder = TheRecorder()) recorder({kind, path});
}

std::string FromRoot(const std::string& path) {
    std::error_code noDirectory;
    std::string fromRoot = std::filesystem::absolute(path, noDirectory).string();
    return noDirectory ? path : fromRoot;
}

}  // namespace

File::File(const std::string& path, Mode mode) : path_(path), writable_(mode != Mode::Read) {
    Step(Moment::Opening);
    fromRoot_ = FromRoot(path);
    descriptor_ = OpenFile(path, mode, readable_);
    if (descriptor_ < 0) {
        const int error = errno;
        throw Failure(StatusCode::NotOpen, "Failed to open the file; File Name: \"" + path + "\"; Error Number: " +
                                               std::to_string(error) + "Message: " + Reason(error));
    }
    try {
        struct stat facts {};
        if (fstat(descriptor_, &facts) != 0) throw Failure(StatusCode::NotOpen, Reason(errno));
        seenSize_ = static_cast<std::uint64_t>(facts.st_size);
        device_ = facts.st_dev;
        inode_ = facts.st_ino;
        if (mode == Mode::CreateNew) Record(Operation::Kind::Create);
        Step(Moment::Opened);
        // What another writer adds once the cut's lock is released is not this creator's to build on.
        if (mode == Mode::Create) {
            // Each opener holds the openers' lock, shared, while it has the file open: what a writer has written is
            // not a creator's to cut, and a reader's later reads would find another measurement.
            if (!TryLock(Lock::Exclusive)) throw Failure(StatusCode::NotOpen, othersHaveIt);
            {
                ExclusiveLock step(*this);
                // An empty file is left alone: the system takes a cut as a rewrite of the file, and then writes all
                // of it out at once when it is closed.
                if (step.Size() > 0 && !Truncate(0))
                    throw Failure(StatusCode::NotOpen, "The file could not be emptied: " + Reason(errno));
                step.Accept(0);
            }
            HoldOpenersLock();
        }
    } catch (...) {
        close(descriptor_);
        throw;
    }
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)),
      fromRoot_(std::move(other.fromRoot_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      seenSize_(other.seenSize_),
      device_(other.device_),
      inode_(other.inode_),
      readable_(other.readable_),
      writable_(other.writable_),
      opener_(other.opener_),
      flocked_(std::exchange(other.flocked_, false)) {}

File::~File() {
    if (descriptor_ < 0) return;
    ReleaseOpenFileLocks();
    close(descriptor_);
}

void File::ReleaseOpenFileLocks() noexcept {
    // Closing a descriptor releases neither kind while another holds the open file, as a forked child may.
    if (!InOpenersProcess()) return;
    if (std::exchange(flocked_, false)) flock(descriptor_, LOCK_UN);
    if (std::exchange(locked_, false)) {
        struct flock range {};
        range.l_type = F_UNLCK;
        range.l_whence = SEEK_SET;
        fcntl(descriptor_, F_OFD_SETLK, &range);
    }
}

File::Facts File::GetFacts() const {
    struct stat facts {};
    if (fstat(descriptor_, &facts) != 0)
        throw Failure(StatusCode::ReadFailed, "The file could not be looked up: " + Reason(errno));
    return FactsFrom(facts);
}

bool File::Facts::IsRegular() const { return S_ISREG(mode); }

bool File::Facts::MayBeWrittenBy(uid_t user) const {
    if (user == 0) return true;
    if (user == owner) return (mode & S_IWUSR) != 0;
    if (IsMember(user, group)) return (mode & S_IWGRP) != 0;
    return (mode & S_IWOTH) != 0;
}

bool File::Facts::MayBeWrittenOnlyByWritersOf(const Facts& file) const {
    if ((file.mode & S_IWOTH) != 0) return true;
    if ((mode & S_IWOTH) != 0) return false;
    return (mode & S_IWGRP) == 0 || (group == file.group && (file.mode & S_IWGRP) != 0);
}

std::uint64_t File::Size() const {
    struct stat facts {};
    if (fstat(descriptor_, &facts) != 0) throw Failure(StatusCode::ReadFailed, "Seek to the end of file failed");
    return static_cast<std::uint64_t>(facts.st_size);
}

std::string File::OwnPath() const {
    // The system keeps the name by which the open file was last reached, links resolved.
    std::string own(PATH_MAX, '\0');
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(descriptor_)).c_str(), own.data(), own.size());
    struct stat named {};
    if (length > 0 && static_cast<std::size_t>(length) < own.size()) {
        own.resize(static_cast<std::size_t>(length));
        if (stat(own.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_) return own;
    }
    throw Failure(StatusCode::NotOpen,
                  "The file's own name could not be told: it was moved or removed as it was opened");
}

bool File::IsAtPath() const {
    struct stat named {};
    if (stat(fromRoot_.c_str(), &named) == 0) return named.st_dev == device_ && named.st_ino == inode_;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw Failure(StatusCode::ReadFailed, "The file's path could not be looked up: " + Reason(errno));
}

void File::HoldOpenersLock() {
    // A lock changes its kind in two steps, so another creator may have come between and cut what was still empty;
    // then this opener goes no further.
    if (!TryLock(Lock::Shared))
        throw Failure(StatusCode::NotOpen, "Another filer is creating the file anew, or has it open alone");
}

bool File::TryLock(Lock lock) {
    RequireOwnLocks(lock);
    while (flock(descriptor_, LOCK_NB | (lock == Lock::Shared ? LOCK_SH : LOCK_EX)) != 0) {
        if (errno == EWOULDBLOCK) return false;
        // No file system refuses this lock for want of it: every other answer, a lack of memory for lock records
        // (ENOLCK) too, grants nothing, and a cut that went on without the lock could lose another's work.
        if (errno != EINTR) throw Failure(StatusCode::NotOpen, "The file could not be locked: " + Reason(errno));
    }
    flocked_ = true;
    return true;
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
    if (reading_ != nullptr) reading_->Keep(offset, bytes.first(done));
    return done;
}

void File::Read(std::uint64_t offset, std::span<std::byte> bytes) const {
    if (ReadSome(offset, bytes) != bytes.size()) throw Failure(StatusCode::ShortRead);
}

std::size_t File::WriteSome(std::uint64_t offset, std::span<const std::byte> bytes) {
    Step(Moment::Writing);
    RequireOpenersProcess();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pwrite(descriptor_, &bytes[done], bytes.size() - done, static_cast<off_t>(offset + done));
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    if (accepted_ && done > 0) accepted_ = std::max(*accepted_, offset + done);
    if (done > 0) Record(Operation::Kind::Write, offset, bytes.first(done));
    return done;
}

void File::Write(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (WriteSome(offset, bytes) != bytes.size()) throw Failure(StatusCode::WriteFailed, Reason(errno));
}

bool File::Truncate(std::uint64_t size) {
    RequireOpenersProcess();
    const bool cut = ftruncate(descriptor_, static_cast<off_t>(size)) == 0;
    if (accepted_) accepted_ = cut ? size : unknownSize;
    if (cut) Record(Operation::Kind::Cut, size);
    return cut;
}

void File::Sync() {
    RequireOpenersProcess();
    // Not only the data: a journal tells its file by the change time, which must survive a power loss as well.
    while (fsync(descriptor_) != 0) {
        if (errno != EINTR)
            throw Failure(StatusCode::WriteFailed, "The file could not be written to the disk: " + Reason(errno));
    }
    Record(Operation::Kind::Sync);
}

void File::SyncDirectory() {
    RequireOwnProcess();
    const std::string parent = std::filesystem::path(fromRoot_).parent_path().string();
    const int directory = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto fail = [&] {
        throw Failure(StatusCode::WriteFailed,
                      "The folder of \"" + path_ + "\" could not be written to the disk: " + Reason(errno));
    };
    if (directory < 0) fail();
    int synced = 0;
    while ((synced = fsync(directory)) != 0 && errno == EINTR) {
    }
    const int error = errno;
    close(directory);
    errno = error;
    if (synced != 0) fail();
    NotifyRecorder(Operation::Kind::SyncDirectory, parent);
}

bool File::Unlink() {
    RequireOwnProcess();
    if (!IsAtPath()) return false;
    // The name could be given to another file between the look and the removal only by one who may write the
    // folder, and in a folder that others may write only by its owner, who could remove the file as well.
    if (unlink(fromRoot_.c_str()) != 0) {
        if (errno == ENOENT) return false;
        throw Failure(StatusCode::WriteFailed, "The file \"" + path_ + "\" could not be removed: " + Reason(errno));
    }
    Record(Operation::Kind::Remove);
    return true;
}

bool File::InOpenersProcess() const { return opener_.IsCurrent(); }

void File::RequireOwnProcess() const {
    if (!InOpenersProcess()) {
        throw Failure(StatusCode::WriteFailed,
                      "The file was opened in another process, which alone may change its name or folder; nothing "
                      "was done");
    }
}

void File::RequireOpenersProcess() const {
    if (writable_ && !InOpenersProcess()) {
        throw Failure(
            StatusCode::WriteFailed,
            "The file was opened for writing in another process, which alone may write it; nothing was written");
    }
}

void File::Close() {
    // Closing a shared open file in a child releases none of its locks: the opener still holds it.
    const bool opener = InOpenersProcess();
    ReleaseOpenFileLocks();
    if (close(std::exchange(descriptor_, -1)) != 0 && opener) throw Failure(StatusCode::WriteFailed, Reason(errno));
    RequireOpenersProcess();
}

bool File::Remove(const std::string& path) {
    if (unlink(path.c_str()) == 0) {
        NotifyRecorder(Operation::Kind::Remove, FromRoot(path));
        return true;
    }
    if (errno == ENOENT) return false;
    throw Failure(StatusCode::WriteFailed, "The file \"" + path + "\" could not be removed: " + Reason(errno));
}

bool File::Exists(const std::string& path) {
    struct stat facts {};
    if (lstat(path.c_str(), &facts) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw Failure(StatusCode::ReadFailed, "The path \"" + path + "\" could not be looked up: " + Reason(errno));
}

std::optional<File::Facts> File::FactsOf(const std::string& path) {
    struct stat facts {};
    if (lstat(path.c_str(), &facts) == 0) return FactsFrom(facts);
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw Failure(StatusCode::ReadFailed, "The path \"" + path + "\" could not be looked up: " + Reason(errno));
}

void File::AwaitLaterChangeTime(const Facts& facts) {
    using Nanoseconds = std::int64_t;
    constexpr Nanoseconds second = 1'000'000'000;
    const Nanoseconds stamp = facts.changeSeconds * second + facts.changeNanoseconds;
    const auto coarseNow = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec * second + now.tv_nsec;
    };
    // A stamp ahead of the coarse clock came from the fine one, which a system uses for a file whose change time
    // has been looked up since its last change, as `facts` were: then the next change gets a later stamp as well.
    if (stamp > coarseNow()) return;
    // A file system may keep change times in steps as long as whole seconds, which its stamps show by their
    // trailing zeros: a change within the stamp's step would get it again.
    Nanoseconds granularity = 1;
    while (granularity < second && facts.changeNanoseconds % (granularity * 10) == 0) granularity *= 10;
    const Nanoseconds nextStep = stamp - stamp % granularity + granularity;
    while (coarseNow() < nextStep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void File::SetTestHook(TestHook hook) { Hook() = std::move(hook); }

void File::SetRecorder(Recorder recorder) { TheRecorder() = std::move(recorder); }

void File::Record(Operation::Kind kind, std::uint64_t offset, std::span<const std::byte> bytes) const {
    if (const Recorder& recorder = TheRecorder()) recorder({kind, fromRoot_, offset, bytes});
}

void File::Step(Moment moment) const {
    if (const TestHook& hook = Hook()) hook(moment, path_);
}

namespace {

enum class Granted { Yes, Busy, WithoutLocks };

/// A lock of the whole file that belongs to the open file description, so that two openers in one process exclude
/// each other as two processes do.
Granted LockWholeFile(int descriptor, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    while (fcntl(descriptor, F_OFD_SETLK, &range) != 0) {
        if (errno == EAGAIN || errno == EACCES) return Granted::Busy;
        // A file system that keeps no such locks, or a kernel that lacks open-file-description locks.
        if (IsWithoutLocks(errno)) return Granted::WithoutLocks;
        if (errno != EINTR) {
            throw Failure(type == F_WRLCK ? StatusCode::WriteFailed : StatusCode::ReadFailed,
                          "The file could not be locked: " + Reason(errno));
        }
    }
    return Granted::Yes;
}

}  // namespace

void File::RequireOwnLocks(Lock lock) const {
    // The locks belong to the open file, which a forked child shares with the opener: its release would end the
    // opener's, whatever the file's mode.
    if (!InOpenersProcess()) {
        throw Failure(lock == Lock::Exclusive ? StatusCode::WriteFailed : StatusCode::ReadFailed,
                      "The file was opened in another process, whose locks on it this one may not take or release");
    }
}

void File::TakeLock(Lock lock) const {
    RequireOwnLocks(lock);
    if (lockDepth_ > 0) {
        if (lock == Lock::Exclusive && !exclusive_)
            throw Failure(StatusCode::General, "A shared lock cannot become the exclusive one");
        ++lockDepth_;
        return;
    }
    const short type = lock == Lock::Exclusive ? F_WRLCK : F_RDLCK;
    // Polled, because a blocking wait could not give up; other openers hold it only while they read or write.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto pause = std::chrono::microseconds(100);
    Granted granted = LockWholeFile(descriptor_, type);
    if (granted == Granted::Busy) Step(Moment::Waiting);
    for (; granted == Granted::Busy; granted = LockWholeFile(descriptor_, type)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            throw Failure(StatusCode::LockTimeout, "Another program held a lock on the file for ten seconds");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20'000));
    }
    locked_ = granted == Granted::Yes;
    exclusive_ = lock == Lock::Exclusive;
    lockDepth_ = 1;
    try {
        Step(Moment::Locked);
    } catch (...) {
        ReleaseLock();
        throw;
    }
}

void File::ReleaseLock() const {
    if (--lockDepth_ > 0 || !std::exchange(locked_, false)) return;
    try {
        LockWholeFile(descriptor_, F_UNLCK);
    } catch (const Failure&) {
        // Closing the file releases it all the same.
    }
}

File::ExclusiveLock::ExclusiveLock(File& file) : file_(file) {
    file_.TakeLock(Lock::Exclusive);
    if (file_.lockDepth_ == 1) file_.accepted_.reset();
}

File::ExclusiveLock::~ExclusiveLock() {
    if (file_.lockDepth_ == 1 && file_.accepted_) file_.seenSize_ = *std::exchange(file_.accepted_, std::nullopt);
    file_.ReleaseLock();
}

File::SharedRead::SharedRead(const File& file, std::optional<std::uint64_t> start)
    : file_(file), start_(start), outer_(file.reading_) {
    file_.TakeLock(Lock::Shared);
    file_.reading_ = this;
}

File::SharedRead::~SharedRead() {
    file_.reading_ = outer_;
    file_.ReleaseLock();
}

void File::SharedRead::Keep(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (!start_ || offset + bytes.size() <= *start_ || offset > *start_ + kept_.size()) return;
    const std::uint64_t from = std::max(offset, *start_);
    const std::span<const std::byte> part = bytes.subspan(from - offset);
    const std::size_t at = from - *start_;
    if (kept_.size() < at + part.size()) kept_.resize(at + part.size());
    std::memcpy(&kept_[at], part.data(), part.size());
}

std::string File::SharedRead::Bytes(std::uint64_t size) {
    if (start_ && kept_.size() < size) {
        std::string rest(size - kept_.size(), '\0');
        // Kept as it is read.
        static_cast<void>(file_.ReadSome(*start_ + kept_.size(), std::as_writable_bytes(std::span(rest))));
    }
    return kept_.substr(0, size);
}

}  // namespace Vosk::Dodivizod::Storage
