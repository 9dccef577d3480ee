#pragma once

#include "dodivizod/storage/FixedHeader/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// Versions 1 and 2 of the SWLI file are big-endian throughout. The later ones are little-endian, but for the magic
/// number.
constexpr bool IsSwliBigEndian(int version) { return version <= 2; }

/// The stored fields of a SWLI header of version 1 to 4, at their offsets in the file.
FieldTable MakeSwliHeaderMap(int version);

}  // namespace Vosk::Dodivizod::Storage::Legacy
