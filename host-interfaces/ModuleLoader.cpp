#include "host-interfaces/ModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>

namespace Vosk::Dodivizod::Analysis {

ModuleLoader::ModuleLoader() : ModuleLoader(GetStorageModulePath()) {}

ModuleLoader::ModuleLoader(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) status_ = Status::Error(StatusCode::NotOpen, dlerror());
}

ModuleLoader::~ModuleLoader() {
    if (handle_ != nullptr) dlclose(handle_);
}

std::string ModuleLoader::GetStorageModulePath() {
    // The array lies in this library, so its address tells which file this library is.
    static constexpr char fileName[] = "libVosk.Dodivizod.Storage.so";
    Dl_info library{};
    if (dladdr(fileName, &library) == 0) return fileName;
    return std::filesystem::path(library.dli_fname).replace_filename(fileName);
}

}  // namespace Vosk::Dodivizod::Analysis
