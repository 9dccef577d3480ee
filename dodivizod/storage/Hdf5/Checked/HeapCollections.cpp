/*
 * Answers how large an object of the global heap is. The first question about a collection reads
 * and checks all of it, and the map of sizes built then serves later ones until `Forget`. Damage
 * gives an empty map, which is kept as well, so that collection is not read again for each
 * question.
 */
#include "dodivizod/storage/Hdf5/Checked/HeapCollections.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr std::uint64_t Aligned(std::uint64_t size) { return (size + 7) / 8 * 8; }

}  // namespace

std::optional<std::uint64_t> HeapCollections::ObjectSize(std::uint64_t collection, std::uint64_t index) {
    auto known = collections_.find(collection);
    if (known == collections_.end()) known = collections_.emplace(collection, ReadCollection(collection)).first;
    const auto object = known->second.find(index);
    return object != known->second.end() ? std::optional(object->second) : std::nullopt;
}

HeapCollections::SizesByIndex HeapCollections::ReadCollection(std::uint64_t address) const {
    // A collection and each of its objects begin alike: eight bytes, which start with the signature or with the
    // object's index, and then a size.
    constexpr std::size_t sizeOffset = 8;
    const std::uint64_t headerSize = Aligned(sizeOffset + encoding_.lengthSize);
    const std::uint64_t available = file_.Size() - std::min(encoding_.baseAddress, file_.Size());
    // The first test keeps the subtraction in the second from wrapping.
    if (address > available || available - address < headerSize) return {};

    std::vector<std::byte> bytes(headerSize);
    const auto numberAt = [&](std::uint64_t offset, std::size_t width) {
        return DecodeNumber(std::span(bytes).subspan(offset, width));
    };
    file_.Read(encoding_.baseAddress + address, bytes);
    const std::uint64_t end = numberAt(sizeOffset, encoding_.lengthSize);
    // `end` must fit in the rest of the file before it sizes the buffer.
    if (std::memcmp(bytes.data(), "GCOL", 4) != 0 || end < headerSize || end > available - address) return {};
    bytes.resize(end);
    file_.Read(encoding_.baseAddress + address, bytes);

    SizesByIndex sizes;
    for (std::uint64_t offset = headerSize; end - offset >= headerSize;) {
        const std::uint64_t index = numberAt(offset, 2);
        const std::uint64_t size = numberAt(offset + sizeOffset, encoding_.lengthSize);
        // Index 0 is the free space, whose size includes its header.
        const std::uint64_t room = index == 0 ? size : headerSize + Aligned(size);
        // With 8-byte lengths, an object of 5 bytes takes 16 + 8 = 24. A size near 2^64 wraps to 0
        // in `Aligned`, so `size` is tested itself; a free space of size 0 would keep the loop in
        // place.
        if (size > end || room < headerSize || room > end - offset) return {};
        if (index != 0 && !sizes.emplace(index, size).second) return {};
        offset += room;
    }
    return sizes;
}

std::uint64_t DecodeNumber(std::span<const std::byte> bytes) {
    std::uint64_t number = 0;
    // Bytes not copied stay zero: 34 12 gives 0x1234.
    std::memcpy(&number, bytes.data(), std::min(bytes.size(), sizeof number));
    return number;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
