/*
 * Reads and writes numbers at any position of a byte block, in either byte order. `Load` swaps
 * after copying in and `Store` before copying out, so the same `Order` in both gives the value
 * back.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vosk::Dodivizod::Storage {

static_assert(std::endian::native == std::endian::little, "Little-endian fields are copied as they lie");

/// `value` with its bytes in reverse order.
template <class T>
constexpr T SwapBytes(T value) {
    if constexpr (sizeof(T) == 1) return value;
    // The bit casts let a float pass through the integer swap with its bits intact. 0x1234 becomes
    // 0x3412.
    if constexpr (sizeof(T) == 2) return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<std::uint16_t>(value)));
    if constexpr (sizeof(T) == 4) return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
    if constexpr (sizeof(T) == 8) return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
}

/// The value whose bytes lie at `bytes`, which need no alignment.
template <class T, std::endian Order = std::endian::little>
T Load(const std::byte* bytes) {
    T value;
    // A copy works at any address, where reading through a cast pointer would need alignment.
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (Order != std::endian::native) value = SwapBytes(value);
    return value;
}

template <class T, std::endian Order = std::endian::little>
void Store(std::byte* bytes, T value) {
    if constexpr (Order != std::endian::native) value = SwapBytes(value);
    std::memcpy(bytes, &value, sizeof value);
}

}  // namespace Vosk::Dodivizod::Storage
