#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// The records of a journal as they lie on the disk, little-endian words throughout.
namespace Vosk::Dodivizod::Storage::Staging {

using Word = std::uint64_t;

inline constexpr Word beginMark = 0x324C4E524A5A4444;   // "DDZJRNL2" as it lies in the file
inline constexpr Word commitMark = 0x444554544D4D4F43;  // "COMMITED"
/// What the file's first bytes hold, with the session's number behind it, while its pages are being put in.
inline constexpr Word busyMark = 0x2159535542435A44;  // "DZCBUSY!"
inline constexpr std::size_t busyBytes = 2 * sizeof(Word);
/// Each page's offset in the file and checksum.
inline constexpr std::size_t indexEntryBytes = 2 * sizeof(Word);

/// A checksum of words: four lanes of multiply and rotate, folded and mixed. It sees every bit of every word and
/// where the word stands, which is all that a torn or partly written journal can change.
class Checksum {
public:
    explicit Checksum(Word seed) : lanes_{seed + prime1 + prime2, seed + prime2, seed, seed - prime1} {}

    Checksum& Add(std::span<const std::byte> bytes) {
        std::size_t at = 0;
        for (; at + 4 * sizeof(Word) <= bytes.size(); at += 4 * sizeof(Word)) {
            for (std::size_t lane = 0; lane < 4; ++lane) lanes_[lane] = Round(lanes_[lane], Load(bytes, at + 8 * lane));
        }
        for (; at + sizeof(Word) <= bytes.size(); at += sizeof(Word)) lanes_[0] = Round(lanes_[0], Load(bytes, at));
        std::array<std::byte, sizeof(Word)> rest{};
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), rest.begin());
        lanes_[1] = Round(lanes_[1], Load(rest, 0));
        count_ += bytes.size();
        return *this;
    }

    Word Value() const {
        Word value = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                     std::rotl(lanes_[3], 18) + count_;
        value ^= value >> 33;
        value *= prime2;
        value ^= value >> 29;
        value *= prime1;
        return value ^ (value >> 32);
    }

private:
    static constexpr Word prime1 = 0x9E3779B185EBCA87;
    static constexpr Word prime2 = 0xC2B2AE3D27D4EB4F;

    static Word Load(std::span<const std::byte> bytes, std::size_t at) {
        Word word = 0;
        std::memcpy(&word, &bytes[at], sizeof(word));
        return word;
    }
    static Word Round(Word lane, Word word) { return std::rotl(lane + word * prime2, 31) * prime1; }

    std::array<Word, 4> lanes_;
    Word count_ = 0;
};

inline Word PageChecksum(std::uint64_t offset, std::span<const std::byte> page) {
    return Checksum(offset).Add(page).Value();
}

/// What follows the index: the commit mark.
struct JournalClosing {
    Word begin;
    Word finalSize;
    /// What the file was at the commit.
    Word sizeAtCommit;
    Word device;
    Word inode;
    Word changeSeconds;
    Word changeNanoseconds;
    Word firstPage;
    /// The session's number, which the busy mark carries.
    Word session;
    Word pages;
    Word indexChecksum;
    /// Of all the fields above.
    Word checksum;
    Word commit;

    Word OwnChecksum() const {
        return Checksum(commitMark)
            .Add(std::as_bytes(std::span(&begin, offsetof(JournalClosing, checksum) / sizeof(Word))))
            .Value();
    }
    bool IsIntact() const { return begin == beginMark && commit == commitMark && checksum == OwnChecksum(); }
};

}  // namespace Vosk::Dodivizod::Storage::Staging
