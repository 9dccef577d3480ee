#pragma once

#include <string>
#include <string_view>

#include "dodivizod/storage/Core/AttributeValue.h"

// What the file can say of the host's names, texts and units. Asked before anything is taken on, so that a value is
// refused when it is given and not changed in silence when it is written.
namespace Vosk::Dodivizod::Storage::Hdf5 {

/// The library ends a text at its first zero character, which must not hide any other.
bool IsStorableText(std::string_view text);

/// The factor that brings values held under `converter` to its base unit. It is 1 but for a converter that counts
/// in fractions of that unit, which a stored converter cannot express. Fails with `UnsuitableConverter`.
double ScaleToBaseUnit(const UnitConverter& converter);

/// `value` as it will come back from the file. Fails with `TextConversion` for a text that cannot be stored.
AttributeValue ToStorableValue(const AttributeValue& value);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
