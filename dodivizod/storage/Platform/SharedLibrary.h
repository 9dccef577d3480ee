#pragma once

namespace Vosk::Dodivizod::Storage {

/// Keeps the shared library that holds `address` in the process, also after the module has been unloaded.
void KeepLibraryLoaded(const void* address);

}  // namespace Vosk::Dodivizod::Storage
