#include "dodivizod/storage/Platform/SharedLibrary.h"

#include <dlfcn.h>

namespace Vosk::Dodivizod::Storage {
namespace {

/// A new reference to the library that is loaded already, or null.
void* ReferenceTo(const void* address, int flags) {
    Dl_info library{};
    if (dladdr(address, &library) == 0) return nullptr;
    return dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | flags);
}

}  // namespace

void KeepLibraryLoaded(const void* address) {
    if (void* const handle = ReferenceTo(address, RTLD_NODELETE)) dlclose(handle);
}

LibraryHold::LibraryHold(const void* address) : handle_(ReferenceTo(address, 0)) {}

LibraryHold::~LibraryHold() {
    if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace Vosk::Dodivizod::Storage
