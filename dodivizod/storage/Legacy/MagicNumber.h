#pragma once

#include <array>
#include <cstdint>

#include "dodivizod/storage/Core/ByteOrder.h"
#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// The magic numbers with which one kind of header begins: one for each version, counting up, stored big-endian.
struct MagicNumbers {
    std::uint32_t first;
    int versions;

    constexpr std::uint32_t Of(int version) const { return first + static_cast<std::uint32_t>(version - 1); }

    /// From 1; 0 for a number that is none of them.
    constexpr int VersionOf(std::uint32_t magic) const {
        return magic >= first && magic <= Of(versions) ? static_cast<int>(magic - first) + 1 : 0;
    }

    constexpr bool MatchesInEitherOrder(std::uint32_t magic) const {
        return VersionOf(magic) != 0 || VersionOf(SwapBytes(magic)) != 0;
    }

    /// As `VersionOf`, for a header that is to be used. A number in the other byte order is refused too: nothing says
    /// in which order the other fields of such a header are.
    int RequireVersion(std::uint32_t magic) const {
        const int version = VersionOf(magic);
        if (version == 0)
            throw Failure(StatusCode::InvalidContent, MatchesInEitherOrder(magic)
                                                          ? "The magic number is stored little-endian"
                                                          : "Unknown magic number");
        return version;
    }
};

inline constexpr MagicNumbers classicMagic{0x881B036F, 3};
inline constexpr MagicNumbers swliMagic{0x0B57959E, 4};

/// 0 when the file ends before the number does.
inline std::uint32_t ReadMagicNumber(const File& file, std::uint64_t offset) {
    std::array<std::byte, 4> bytes{};
    return file.ReadSome(offset, bytes) == bytes.size() ? Load<std::uint32_t, std::endian::big>(bytes.data()) : 0;
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
