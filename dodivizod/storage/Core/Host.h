#pragma once

#include "host-interfaces/Core.h"

namespace Vosk::Dodivizod::Storage {

// The module exists to implement the host's interfaces, so it speaks of them without qualification.
using namespace Analysis;

}  // namespace Vosk::Dodivizod::Storage
