/*
 * Keeps a process-wide list of named filer creators and finds the filer that can load a given
 * file. Opening checks the access and the path, tries the registered filers in order on a
 * read-only open, and reopens the one that succeeded for writing if that was asked. The mutex
 * guards the list alone: names and creators are copied out under it, and filers are created and
 * opened without it.
 */
#include "host-interfaces/DataFilerFactory.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "host-interfaces/StackTraceUtil.h"
#include "host-interfaces/Text.h"

namespace Vosk::Dodivizod::Analysis {
namespace {

struct Registration {
    std::string name;
    DataFilerFactory::Creator creator;
};

struct Registry {
    std::mutex mutex;
    std::vector<Registration> filers;

    // Call it with the mutex held, and drop the iterator before releasing it.
    auto Find(const std::string& name) { return std::ranges::find(filers, name, &Registration::name); }
};

// Never destroyed: a module that is still loaded at exit withdraws its names after the statics have ended.
Registry& TheRegistry() {
    static auto* const registry = new Registry;
    return *registry;
}

// When file_size fails it answers the largest value, which passes the first test, so the error
// must be tested as well.
bool HasContent(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::file_size(EncodeUtf8(path).value_or(""), error) > 0 && !error;
}

// Every fixed-header filer opens every file, so only what a filer found there shows that the file is its own.
bool FoundAnything(DataFiler& filer) { return filer.GetElementCount() > 0 || filer.GetDataAttributes() != nullptr; }

std::unique_ptr<DataFiler> OpenReadOnly(const std::wstring& path, Status& outcome) {
    const StackTraceUtil::Silence silence;
    std::optional<Status> firstRecognised;
    // A filer that cannot open the file at all may still know why: it is cut short, locked or not readable.
    std::string firstRefusal;
    if (HasContent(path)) {
        for (const std::string& name : DataFilerFactory::GetFilerNames()) {
            std::unique_ptr<DataFiler> filer(DataFilerFactory::Create(name));
            // The names are a copy, so a filer may have been withdrawn since they were taken.
            if (!filer) continue;
            if (!filer->Open(path, DataFiler::ReadOnly)) {
                if (firstRefusal.empty()) firstRefusal = "; " + name + " says: " + filer->GetStatus().GetMessage();
                continue;
            }
            const Status loaded = filer->GetStatus();
            if (loaded.IsSuccess()) return filer;
            // The first such failure is kept: if A finds nothing, B fails with one element and C
            // fails with two, the caller gets B's status.
            if (!firstRecognised && FoundAnything(*filer)) firstRecognised = loaded;
        }
    }
    outcome =
        firstRecognised.value_or(Status::Error(StatusCode::NotPresent, "No filer recognises the file" + firstRefusal));
    return nullptr;
}

std::unique_ptr<DataFiler> OpenExisting(const std::wstring& path, std::uint32_t access, Status& outcome) {
    // Leaves 0, 2 and 3. As the file must exist, 2 is then handled like 3.
    if (access == DataFiler::Create || access > DataFiler::ReadWrite) {
        outcome = Status::Error(StatusCode::InvalidArgument, "access");
        return nullptr;
    }
    outcome = DataFilerFactory::CheckPath(path, true);
    if (outcome.IsFailure()) return nullptr;

    std::unique_ptr<DataFiler> filer = OpenReadOnly(path, outcome);
    if (!filer || access == DataFiler::ReadOnly) return filer;

    // Only a filer that has already loaded the file gets to open it for writing. ReadWrite is
    // passed even for ReadWriteOrCreate, so a file that has vanished since the trial is not
    // created anew. The status is used because it also covers loading the content.
    filer->Open(path, DataFiler::ReadWrite);
    outcome = filer->GetStatus();
    return outcome.IsSuccess() ? std::move(filer) : nullptr;
}

Status ExaminePath(const std::wstring& path, bool& exists) {
    const std::optional<std::string> narrow = EncodeUtf8(path);
    if (!narrow) return Status::Error(StatusCode::TextConversion, "The path is not valid text");
    // System calls end a path at a null character, so one inside it would make them reach a
    // different file.
    if (narrow->empty() || narrow->find('\0') != std::string::npos) {
        return Status::Error(StatusCode::InvalidArgument, "path");
    }
    std::error_code error;
    const std::filesystem::file_status found = std::filesystem::status(*narrow, error);
    // Comes before the error test, because a missing file may set the error too, yet counts as
    // success here.
    if (found.type() == std::filesystem::file_type::not_found) return {};
    if (error) return Status::Error(StatusCode::NotOpen, *narrow + ": " + error.message());
    if (is_directory(found)) return Status::Error(StatusCode::NotOpen, *narrow + " is a directory");
    exists = true;
    return {};
}

}  // namespace

bool DataFilerFactory::RegisterFiler(const std::string& name, Creator creator, bool replace) {
    if (creator == nullptr) return false;
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    const auto present = registry.Find(name);
    if (present == registry.filers.end()) {
        registry.filers.push_back({name, creator});
        return true;
    }
    // The entry keeps its place, so replacing a creator does not change the order in which filers
    // are tried.
    if (replace) present->creator = creator;
    return replace;
}

bool DataFilerFactory::UnregisterFiler(const std::string& name) {
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    return std::erase_if(registry.filers, [&](const Registration& filer) { return filer.name == name; }) > 0;
}

std::vector<std::string> DataFilerFactory::GetFilerNames() {
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    std::vector<std::string> names(registry.filers.size());
    std::ranges::transform(registry.filers, names.begin(), &Registration::name);
    return names;
}

DataFiler* DataFilerFactory::Create(const std::string& name) {
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    const auto found = registry.Find(name);
    if (found == registry.filers.end()) return nullptr;
    // Copied because the list may change after the unlock, which would invalidate the iterator.
    const Creator creator = found->creator;
    lock.unlock();  // The creator is foreign code, which may use the factory.
    return creator();
}

DataFiler* DataFilerFactory::Open(const std::wstring& path, std::uint32_t access, Status* status) {
    Status outcome;
    std::unique_ptr<DataFiler> filer = OpenExisting(path, access, outcome);
    if (status != nullptr) *status = std::move(outcome);
    return filer.release();
}

Status DataFilerFactory::CheckPath(const std::wstring& path, bool mustExist, bool* ok, bool* exists) {
    bool found = false;
    Status status = ExaminePath(path, found);
    // Set before the mustExist test: a missing file that must exist gives ok true, exists false
    // and the status NotPresent.
    if (ok != nullptr) *ok = status.IsSuccess();
    if (exists != nullptr) *exists = found;
    if (status.IsSuccess() && mustExist && !found) {
        return Status::Error(StatusCode::NotPresent, EncodeUtf8(path).value_or("") + " does not exist");
    }
    return status;
}

}  // namespace Vosk::Dodivizod::Analysis
