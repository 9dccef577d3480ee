#include "dodivizod/storage/Staging/StagedFile.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace Vosk::Dodivizod::Storage::Staging {
namespace {

constexpr const char* notAsLeft = "Another program has changed the file since it was written here: ";

File::Mode DiskMode(StagedFile::Mode mode) {
    if (mode == StagedFile::Mode::Read) return File::Mode::Read;
    // Truncating has to wait for the lock.
    return mode == StagedFile::Mode::Update ? File::Mode::ReadWrite : File::Mode::ReadWriteOrCreate;
}

/// Copies the bytes that two stretches of the file share.
void CopyOverlap(std::uint64_t sourceOffset, std::span<const std::byte> source, std::uint64_t targetOffset,
                 std::span<std::byte> target) {
    const std::uint64_t start = std::max(sourceOffset, targetOffset);
    const std::uint64_t end = std::min(sourceOffset + source.size(), targetOffset + target.size());
    if (start < end)
        std::ranges::copy(source.subspan(start - sourceOffset, end - start), &target[start - targetOffset]);
}

/// A reader cannot complete a journal with its own file, which it may only read, nor while it holds its shared lock:
/// a second opener that may write settles it first, where one can be had. Answers why none could, if it could not.
std::string SettleForReader(const std::string& path) {
    if (!Journal::IsLeft(path)) return {};
    std::optional<File> writable;
    try {
        writable.emplace(path, File::Mode::ReadWrite);
    } catch (const Failure& failure) {
        return failure.what();
    }
    // Another opener holds it, and settles the journal itself, or is within its own session.
    if (!writable->TryLock(File::Lock::Exclusive)) return {};
    Journal::Settle(*writable, writable->OwnPath());
    writable->Close();
    return {};
}

/// The file's own path, without links, from the root: the journal lies beside it whatever path, link or working
/// directory the program names the file by.
std::string RealPath(const std::string& path) {
    std::error_code unknown;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, unknown);
    return unknown ? path : real.string();
}

}  // namespace

StagedFile::StagedFile(const std::string& path, Mode mode) : path_(RealPath(path)), mode_(mode) {
    const std::string unwritable = mode == Mode::Read ? SettleForReader(path_) : std::string();
    file_.emplace(path, DiskMode(mode));
    if (!file_->TryLock(mode == Mode::Read ? File::Lock::Shared : File::Lock::Exclusive)) {
        throw Failure(StatusCode::NotOpen, "The file is in use");
    }
    // The journal lies beside the file that is open now, whatever a link at its path names by now.
    path_ = file_->OwnPath();
    if (mode == Mode::Read) {
        // No writer is within a session now, so a journal is one that was left.
        Journal::RequireSettled(*file_, path_, unwritable);
    } else if (mode == Mode::Create) {
        Journal::RequireRemovable(*file_, path_);
        if (file_->Size() > 0) SetDiskSize(0);
        try {
            File::Remove(Journal::PathFor(path_));
        } catch (const Failure&) {
            // A journal of the content just cut no longer fits the file, and the next writer discards it.
        }
    } else {
        Journal::Settle(*file_, path_);
    }
    size_ = formerSize_ = diskSize_ = file_->Size();
}

StagedFile::~StagedFile() {
    if (journal_ && !committed_) journal_->Discard();
}

template <class Step>
void StagedFile::Record(Step&& step) noexcept {
    try {
        try {
            step();
        } catch (const Failure& failure) {
            if (!std::exchange(failed_, true)) failureReason_ = failure.what();
        }
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

void StagedFile::Read(std::uint64_t offset, std::span<std::byte> bytes) const {
    ReadDisk(offset, bytes);
    if (journal_) journal_->Overlay(offset, bytes);
    // A page in memory is newer than its copy in the journal.
    const auto end = staged_.lower_bound(offset + bytes.size());
    for (auto page = staged_.lower_bound(offset - offset % pageSize); page != end; ++page) {
        CopyOverlap(page->first, page->second, offset, bytes);
    }
}

void StagedFile::Write(std::uint64_t offset, std::span<const std::byte> bytes) noexcept {
    const auto countBelow = [&](std::uint64_t limit) {
        return std::clamp(limit, offset, offset + bytes.size()) - offset;
    };
    size_ = std::max(size_, offset + bytes.size());
    const std::size_t former = countBelow(formerSize_);
    if (!failed_ && former < bytes.size()) Record([&] { WriteDisk(offset + former, bytes.subspan(former)); });

    // The page in which the former content ends must show what follows that content too.
    const std::uint64_t endOfFormerPages = (formerSize_ + pageSize - 1) / pageSize * pageSize;
    Record([&] { Stage(offset, failed_ ? bytes : bytes.first(countBelow(endOfFormerPages))); });
    if (!failed_ && staged_.size() * pageSize > stagingLimit) Record([&] { Spill(); });
}

void StagedFile::RequireIntact() const {
    if (failed_) throw Failure(StatusCode::WriteFailed, failureReason_);
}

void StagedFile::RequireWritable() {
    if (!failed_) Record([&] { RequireAsLeft(); });
    RequireIntact();
}

void StagedFile::Close(bool keepChanges) {
    if (mode_ == Mode::Read) return;
    if (keepChanges && !failed_) Record([&] { Commit(); });
    if (!committed_) {
        if (journal_) journal_->Discard();
        // Only what this session added, and only while the file is as it left it.
        if (diskSize_ > formerSize_ && IsAsLeft()) static_cast<void>(file_->Truncate(formerSize_));
    }
    Record([&] { file_->Close(); });
    RequireIntact();
}

void StagedFile::ReadDisk(std::uint64_t offset, std::span<std::byte> bytes) const {
    const std::size_t count = file_->ReadSome(offset, bytes);
    if (count < bytes.size() && offset + count < formerSize_) throw Failure(StatusCode::ShortRead);
    std::ranges::fill(bytes.subspan(count), std::byte{0});
}

void StagedFile::WriteDisk(std::uint64_t offset, std::span<const std::byte> bytes) {
    RequireAsLeft();
    try {
        file_->Write(offset, bytes);
    } catch (const Failure&) {
        // A part may have been written.
        try {
            diskSize_ = file_->Size();
        } catch (const Failure&) {
        }
        throw;
    }
    diskSize_ = std::max(diskSize_, offset + bytes.size());
}

void StagedFile::Stage(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (bytes.empty()) return;
    for (std::uint64_t start = offset - offset % pageSize; start < offset + bytes.size(); start += pageSize) {
        const auto [page, isNew] = staged_.try_emplace(start);
        if (isNew && !(journal_ && journal_->Get(start, page->second))) ReadDisk(start, page->second);
        CopyOverlap(offset, bytes, start, page->second);
    }
}

void StagedFile::Spill() {
    file_->RequireOpenersProcess();
    if (!journal_) journal_.emplace(path_);
    // A page leaves memory only once the journal holds it.
    constexpr std::size_t pagesAtOnce = 256;
    std::vector<std::uint64_t> offsets;
    std::vector<std::byte> pages;
    while (!staged_.empty()) {
        offsets.clear();
        pages.clear();
        auto page = staged_.begin();
        for (; page != staged_.end() && offsets.size() < pagesAtOnce; ++page) {
            offsets.push_back(page->first);
            pages.insert(pages.end(), page->second.begin(), page->second.end());
        }
        journal_->Put(offsets, pages);
        staged_.erase(staged_.begin(), page);
    }
}

void StagedFile::Commit() {
    RequireAsLeft();
    if (staged_.empty() && !journal_) {
        // Only additions, which are in the file already.
        if (size_ != diskSize_) SetDiskSize(size_);
        committed_ = true;
        return;
    }
    // The steps are those of the journal's protocol. The journal never makes the file longer, and refers to the
    // additions, so they reach the disk before it is committed.
    if (size_ > diskSize_) SetDiskSize(size_);
    Spill();
    file_->Sync();
    journal_->Commit(*file_, size_);
    // The commit waited for the disk, which gave other programs time to replace or change the file.
    RequireAsLeft();
    committed_ = true;
    try {
        journal_->Apply(*file_);
    } catch (const Failure& failure) {
        throw Failure(StatusCode::WriteFailed,
                      std::string(failure.what()) +
                          "; the changes wait beside the file and go into it when the file is next opened");
    }
    journal_.reset();
    diskSize_ = size_;
    // A path that names another file now, though it named this one when the changes began to go in, has lost them.
    RequireAsLeft();
}

void StagedFile::RequireAsLeft() const {
    file_->RequireOpenersProcess();
    if (!file_->IsAtPath())
        throw Failure(StatusCode::WriteFailed, std::string(notAsLeft) + "its path names another file now, or none");
    if (const std::uint64_t size = file_->Size(); size != diskSize_) {
        throw Failure(StatusCode::WriteFailed, std::string(notAsLeft) + "it has " + std::to_string(size) +
                                                   " bytes, not the " + std::to_string(diskSize_) + " left here");
    }
}

bool StagedFile::IsAsLeft() const noexcept {
    try {
        RequireAsLeft();
        return true;
    } catch (const Failure&) {
        return false;
    }
}

void StagedFile::SetDiskSize(std::uint64_t size) {
    if (!file_->Truncate(size)) throw Failure(StatusCode::WriteFailed, "Failed to set the size of the file");
    diskSize_ = size;
}

}  // namespace Vosk::Dodivizod::Storage::Staging
