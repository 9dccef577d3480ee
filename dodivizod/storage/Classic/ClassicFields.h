#pragma once

#include <cstddef>

#include "dodivizod/storage/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage::Classic {

/// The size of the longest classic header, and of the image that holds any of them.
inline constexpr std::size_t classicImageSize = 4096;

/// Every field of the classic header, at its offset in the file. The XYZ and ASCII headers are subsets of it.
const FieldTable& DatHeaderMap();

}  // namespace Vosk::Dodivizod::Storage::Classic
