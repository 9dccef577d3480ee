#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Vosk::Dodivizod::Fuzz {

/// Damages one of the module's structures in the container that the first `size` bytes of `buffer` hold: a row of the
/// table, the type, count or value of an attribute, the shape or type of a dataset, or a link. It goes through the HDF5
/// library, so the result stays valid HDF5; random bytes would mostly stop in that library. Answers the new size.
std::size_t MutateContainer(std::span<std::uint8_t> buffer, std::size_t size, unsigned seed);

}  // namespace Vosk::Dodivizod::Fuzz
