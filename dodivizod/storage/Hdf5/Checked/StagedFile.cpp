/*
 * Splits a write at the size the file had when it was opened: bytes beyond it go to disk at once,
 * bytes before it wait in pages of 4096 bytes. Reads take the disk's content first and lay the
 * pages over it. `Close` grows the file, writes the pages out and then trims it. Once `Record` has
 * set `failed_`, writes are staged whole instead of being split.
 */
#include "dodivizod/storage/Hdf5/Checked/StagedFile.h"

#include <algorithm>

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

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

}  // namespace

StagedFile::StagedFile(const std::string& path, Mode mode) : file_(path, DiskMode(mode)), mode_(mode) {
    if (!file_.TryLock(mode == Mode::Read ? File::Lock::Shared : File::Lock::Exclusive)) {
        throw Failure(StatusCode::NotOpen, "The file is in use");
    }
    // Comes before the sizes are taken, so a created file has a former size of 0 and stages
    // nothing until a write fails.
    if (mode == Mode::Create && file_.Size() > 0) SetDiskSize(0);
    size_ = formerSize_ = file_.Size();
}

template <class Step>
void StagedFile::Record(Step&& step) noexcept {
    // The outer block covers the inner handler too: copying the reason can itself run out of
    // memory, and an exception that leaves a `noexcept` function ends the program.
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
    const auto end = staged_.lower_bound(offset + bytes.size());
    // Rounding down finds the page that starts before `offset` but reaches into the stretch: a
    // read at 5000 begins with page 4096.
    for (auto page = staged_.lower_bound(offset - offset % pageSize); page != end; ++page) {
        CopyOverlap(page->first, page->second, offset, bytes);
    }
}

void StagedFile::Write(std::uint64_t offset, std::span<const std::byte> bytes) noexcept {
    const auto countBelow = [&](std::uint64_t limit) {
        return std::clamp(limit, offset, offset + bytes.size()) - offset;
    };
    size_ = std::max(size_, offset + bytes.size());
    // With a former size of 5000, 3000 bytes at 4000 give 1000 here, and the 2000 bytes from 5000
    // on go to disk. The former pages end at 8192, so all 3000 bytes are staged below as well.
    const std::size_t former = countBelow(formerSize_);
    if (!failed_) Record([&] { file_.Write(offset + former, bytes.subspan(former)); });

    // The page in which the former content ends must show what follows that content too.
    const std::uint64_t endOfFormerPages = (formerSize_ + pageSize - 1) / pageSize * pageSize;
    // `failed_` is looked at again because the disk write above may just have set it, and then the
    // pages have to take the whole write.
    Record([&] { Stage(offset, failed_ ? bytes : bytes.first(countBelow(endOfFormerPages))); });
    if (!failed_ && staged_.size() * pageSize > stagingLimit) Record([&] { WriteStaged(); });
}

void StagedFile::RequireIntact() const {
    if (failed_) throw Failure(StatusCode::WriteFailed, failureReason_);
}

void StagedFile::Close(bool keepChanges) {
    if (mode_ == Mode::Read) return;
    if (keepChanges && !failed_) {
        Record([&] {
            // A disk that cannot hold the grown file shows here, and the throw skips
            // `WriteStaged`, so the former content is still untouched.
            if (size_ > file_.Size()) SetDiskSize(size_);
            WriteStaged();
            if (size_ < file_.Size()) SetDiskSize(size_);
        });
    }
    if ((failed_ || !keepChanges) && !formerContentChanged_ && file_.Size() > formerSize_) file_.Truncate(formerSize_);
    Record([&] { file_.Close(); });
    RequireIntact();
}

void StagedFile::ReadDisk(std::uint64_t offset, std::span<std::byte> bytes) const {
    const std::size_t count = file_.ReadSome(offset, bytes);
    // Missing bytes are an error only where the file had content when it was opened; beyond that
    // they read as zeros.
    if (count < bytes.size() && offset + count < formerSize_) throw Failure(StatusCode::ShortRead);
    std::ranges::fill(bytes.subspan(count), std::byte{0});
}

void StagedFile::Stage(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (bytes.empty()) return;
    for (std::uint64_t start = offset - offset % pageSize; start < offset + bytes.size(); start += pageSize) {
        const auto [page, isNew] = staged_.try_emplace(start);
        if (isNew) ReadDisk(start, page->second);
        CopyOverlap(offset, bytes, start, page->second);
    }
}

void StagedFile::WriteStaged() {
    if (staged_.empty()) return;
    // Writing a byte that is there already shows, without harm, whether the file may reach that far.
    std::array<std::byte, 1> last{};
    // Without a failure, pages are staged only below the former end, so the former size is at
    // least 1 here and the subtraction cannot wrap.
    file_.Read(formerSize_ - 1, last);
    file_.Write(formerSize_ - 1, last);

    formerContentChanged_ = true;
    for (const auto& [start, page] : staged_) {
        // The last page is cut at the former end: with 5000 bytes, page 4096 writes 904. What
        // follows went to disk when it was written.
        file_.Write(start, std::span(page).first(std::min<std::uint64_t>(pageSize, formerSize_ - start)));
    }
    staged_.clear();
}

void StagedFile::SetDiskSize(std::uint64_t size) {
    if (!file_.Truncate(size)) throw Failure(StatusCode::WriteFailed, "Failed to set the size of the file");
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
