/*
 * Tells processes apart by comparing the id kept at construction with the caller's.
 */
#include "dodivizod/storage/Platform/Process.h"

#include <unistd.h>

namespace Vosk::Dodivizod::Storage {

OwnerProcess::OwnerProcess() : id_(getpid()) {}

bool OwnerProcess::IsCurrent() const { return getpid() == id_; }

}  // namespace Vosk::Dodivizod::Storage
