#pragma once

#include <string>

#include "host-interfaces/Status.h"

namespace Vosk::Dodivizod::Analysis {

/// Keeps a plug-in module loaded for as long as it lives. A module registers its filers with
/// `DataFilerFactory` when it is loaded and withdraws them when its last loader ends.
///
/// A module's objects run the module's code. So delete its filers, and any copy of a unit manager that
/// one of their elements handed out, before the loader ends.
class ModuleLoader {
public:
    /// Loads the storage module from the directory that holds this library.
    ModuleLoader();
    /// Loads the shared object at `path`.
    explicit ModuleLoader(const std::string& path);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    /// Where the default constructor looks.
    static std::string GetStorageModulePath();

    bool IsLoaded() const { return handle_ != nullptr; }
    /// Success, or `NotOpen` with the dynamic linker's reason.
    const Status& GetStatus() const { return status_; }

private:
    void* handle_;
    Status status_;
};

}  // namespace Vosk::Dodivizod::Analysis
