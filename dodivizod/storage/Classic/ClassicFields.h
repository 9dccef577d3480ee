#pragma once

#include <cstddef>
#include <string_view>

#include "dodivizod/storage/FixedHeader/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage::Classic {

/// The size of the longest classic header, and of the image that holds any of them.
inline constexpr std::size_t classicImageSize = 4096;

/// A serial number that outgrew its 16-bit field has a second, wider one. A text header has one number for both.
inline constexpr std::string_view shortSerial = "attr.sys_serial";
inline constexpr std::string_view longSerial = "attr.sys_serial2";

/// Every field of the classic header, at its offset in the file. The XYZ and ASCII headers are subsets of it.
const FieldTable& DatHeaderMap();

}  // namespace Vosk::Dodivizod::Storage::Classic
