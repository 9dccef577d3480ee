#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

#include "dodivizod/storage/Staging/StagedFile.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Reads the directory of a file's global heap, where HDF5 keeps texts and lists of variable length. The heap is a
/// number of collections, each a row of numbered objects. The `HeapCheck` owns it, and it borrows the file.
class HeapCollections {
public:
    /// How the file writes addresses and lengths.
    struct Encoding {
        std::uint64_t baseAddress = 0;
        std::size_t addressSize = 0;
        std::size_t lengthSize = 0;
    };

    HeapCollections(const Staging::StagedFile& file, const Encoding& encoding) : file_(file), encoding_(encoding) {}

    /// Nothing when there is no such object, or when its collection is damaged anywhere.
    std::optional<std::uint64_t> ObjectSize(std::uint64_t collection, std::uint64_t index);
    /// For when the file has changed.
    void Forget() { collections_.clear(); }

private:
    using SizesByIndex = std::unordered_map<std::uint64_t, std::uint64_t>;

    SizesByIndex ReadCollection(std::uint64_t address) const;

    const Staging::StagedFile& file_;
    Encoding encoding_;
    std::unordered_map<std::uint64_t, SizesByIndex> collections_;
};

/// A little-endian number of any width; of a wider one than 64 bits, the low bits.
std::uint64_t DecodeNumber(std::span<const std::byte> bytes);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
