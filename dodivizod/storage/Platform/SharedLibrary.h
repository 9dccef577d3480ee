#pragma once

namespace Vosk::Dodivizod::Storage {

/// Keeps the shared library that holds `address` in the process, also after the module has been unloaded.
void KeepLibraryLoaded(const void* address);

/// Keeps the shared library that holds `address` loaded for as long as it lives, whatever its loader does meanwhile.
/// A forked child that calls `exit` unloads the module through the host's static objects, and then runs the exit
/// handlers of a library that may still call into the module for a file that the child never closed.
class LibraryHold {
public:
    explicit LibraryHold(const void* address);
    ~LibraryHold();
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;

private:
    void* handle_ = nullptr;
};

}  // namespace Vosk::Dodivizod::Storage
