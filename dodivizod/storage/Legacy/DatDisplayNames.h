#pragma once

#include "dodivizod/storage/FixedHeader/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// The display names of the classic data file.
FieldTable MakeDatDisplayNameMap();

}  // namespace Vosk::Dodivizod::Storage::Legacy
