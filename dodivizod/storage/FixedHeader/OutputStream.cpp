/*
 * Moves the buffered bytes to the file in order. `flushed_` is the offset behind the last byte
 * written, and each run is checked against the size limit before it goes out.
 */
#include "dodivizod/storage/FixedHeader/OutputStream.h"

#include <array>
#include <string>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/FixedHeader/DataInfo.h"

namespace Vosk::Dodivizod::Storage {

void RequireWithinLimit(std::uint64_t end) {
    if (end <= largestFileSize) return;
    throw Failure(StatusCode::WriteFailed, "The file would grow to " + std::to_string(end) +
                                               " bytes; the format's limit is " + std::to_string(largestFileSize));
}

void OutputStream::Flush() {
    if (used_ == 0) return;
    WriteToFile(std::as_bytes(std::span(buffer_.get(), used_)));
    used_ = 0;
}

void OutputStream::WriteToFile(std::span<const std::byte> bytes) {
    RequireWithinLimit(flushed_ + bytes.size());
    file_.Write(flushed_, bytes);
    flushed_ += bytes.size();
}

void OutputStream::WriteInteger(std::int64_t value, int width) {
    // Enough for the longest 64-bit value, a minus sign and 19 digits.
    std::array<char, 20> digits{};
    char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    // 42 at width 5 gets three blanks; 12345 at width 3 is written whole, since a negative count
    // fills nothing.
    char* const field = std::fill_n(Reserve(longestNumber), width - (end - digits.data()), ' ');
    Commit(std::copy(digits.data(), end, field));
}

}  // namespace Vosk::Dodivizod::Storage
