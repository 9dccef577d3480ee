#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "dodivizod/storage/AdePhaseShift/AdePhaseShiftDataFiler.h"
#include "dodivizod/storage/Ascii/AsciiDataFiler.h"
#include "dodivizod/storage/CodeV/CodeVDataFiler.h"
#include "dodivizod/storage/Legacy/LegacyDataFiler.h"
#include "dodivizod/storage/Sdf/SdfDataFiler.h"
#include "dodivizod/storage/Xyz/XyzDataFiler.h"
#include "tests/support/StorageTest.h"

// For a test that links the module's objects: filers built from those objects, so that the file layer's test hook,
// which the loaded module hides, reaches their files.
namespace Vosk::Dodivizod::Tests {

/// The fixed-header formats, by the names that the module registers.
inline constexpr const char* fixedHeaderFormats[] = {"Legacy", "CodeV", "SDF", "AdePhaseShift", "XYZ", "Ascii"};

/// A closed filer of the format.
inline std::unique_ptr<DataFiler> NewOwnFiler(const std::string& format) {
    namespace storage = Storage;
    if (format == "Legacy") return std::make_unique<storage::Legacy::LegacyDataFiler>();
    if (format == "CodeV") return std::make_unique<storage::CodeV::CodeVDataFiler>();
    if (format == "SDF") return std::make_unique<storage::Sdf::SdfDataFiler>();
    if (format == "AdePhaseShift") return std::make_unique<storage::AdePhaseShift::AdePhaseShiftDataFiler>();
    if (format == "XYZ") return std::make_unique<storage::Xyz::XyzDataFiler>();
    if (format == "Ascii") return std::make_unique<storage::Ascii::AsciiDataFiler>();
    throw std::runtime_error("No fixed-header filer is named " + format);
}

/// An open filer of the format, whose status is success.
inline std::unique_ptr<DataFiler> OpenOwnFiler(const std::string& format, const Path& path, std::uint32_t access) {
    std::unique_ptr<DataFiler> filer = NewOwnFiler(format);
    if (!filer->Open(path.wstring(), access)) throw std::runtime_error(filer->GetStatus().GetPrintString());
    return filer;
}

/// Sets the file layer's test hook for a scope.
class FileHook {
public:
    explicit FileHook(Storage::File::TestHook hook) { Storage::File::SetTestHook(std::move(hook)); }
    ~FileHook() { Storage::File::SetTestHook({}); }
    FileHook(const FileHook&) = delete;
    FileHook& operator=(const FileHook&) = delete;
};

}  // namespace Vosk::Dodivizod::Tests
