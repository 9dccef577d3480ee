#include "dodivizod/storage/Platform/SharedLibrary.h"

#include <dlfcn.h>

namespace Vosk::Dodivizod::Storage {

void KeepLibraryLoaded(const void* address) {
    Dl_info library{};
    if (dladdr(address, &library) == 0) return;
    if (void* const handle = dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

}  // namespace Vosk::Dodivizod::Storage
