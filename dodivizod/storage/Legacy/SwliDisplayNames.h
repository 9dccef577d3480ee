#pragma once

#include "dodivizod/storage/FixedHeader/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// The display names of a SWLI header of version 1 to 4. An alias is listed even where the version lacks its field.
FieldTable MakeSwliDisplayNameMap(int version);

}  // namespace Vosk::Dodivizod::Storage::Legacy
