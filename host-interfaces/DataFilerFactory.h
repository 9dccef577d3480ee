#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host-interfaces/DataFiler.h"

namespace Vosk::Dodivizod::Analysis {

/// The registry through which modules offer their filers and hosts obtain them. Any thread may use it.
class DataFilerFactory {
public:
    /// Answers a new filer that the caller owns, or null.
    using Creator = DataFiler* (*)();

    /// In metres; for formats that store heights without a wavelength.
    static constexpr double defaultWavelength = 6.328e-7;

    /// False when the name is taken and `replace` is not set, or `creator` is null.
    static bool RegisterFiler(const std::string& name, Creator creator, bool replace);
    /// False when the name was not registered.
    static bool UnregisterFiler(const std::string& name);
    /// In the order of registration.
    static std::vector<std::string> GetFilerNames();

    /// A new, closed filer that the caller owns, or null when the name is not registered.
    static DataFiler* Create(const std::string& name);

    /// Opens an existing file with the first filer that loads it without a failure; the caller owns that
    /// filer. Trying prints nothing, and no file is ever created or truncated, so `DataFiler::Create` is an
    /// invalid access. When no filer loads the file the answer is null, and `status`, if given, receives the
    /// failure of a filer that recognised it, or else `NotPresent`.
    static DataFiler* Open(const std::wstring& path, std::uint32_t access, Status* status = nullptr);

    /// Tells whether `path` can name a file (`ok`) and whether that file `exists`; either output may be null.
    /// A missing file is a usable path, but a failure when `mustExist`.
    static Status CheckPath(const std::wstring& path, bool mustExist, bool* ok = nullptr, bool* exists = nullptr);
};

}  // namespace Vosk::Dodivizod::Analysis
