#include "dodivizod/storage/Hdf5/Checked/Library.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "dodivizod/storage/Platform/MemoryStream.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

herr_t PrintHdf5ErrorStack(hid_t errorStack, void* /*clientData*/) noexcept {
    constexpr std::size_t pieceSize = 1023;
    try {
        const std::string text = CaptureStream([&](std::FILE* stream) { H5Eprint2(errorStack, stream); });
        for (std::size_t start = 0; start <= text.size(); start += pieceSize) {
            StackTraceUtil::PrintStackTrace("%s", text.substr(start, pieceSize).c_str());
        }
    } catch (const std::bad_alloc&) {
        // The status still reports the failure.
    }
    return 0;
}

herr_t TakeInnermostMessage(unsigned depth, const H5E_error2_t* error, void* message) noexcept {
    if (depth == 0) *static_cast<const char**>(message) = error->desc;
    return 0;
}

/// How many scopes each thread has open. Kept in a map rather than in thread storage, because the module is
/// unloaded, and the thread storage of an unloaded library is left dangling for tools that walk every thread's
/// storage, such as a leak checker.
class OpenScopes {
public:
    /// Answers whether the calling thread had none open.
    bool Enter() {
        const std::scoped_lock lock(mutex_);
        return depths_[std::this_thread::get_id()]++ == 0;
    }
    void Leave() {
        const std::scoped_lock lock(mutex_);
        const auto found = depths_.find(std::this_thread::get_id());
        if (found != depths_.end() && --found->second == 0) depths_.erase(found);
    }

private:
    std::mutex mutex_;
    std::map<std::thread::id, int> depths_;
};

OpenScopes& Scopes() {
    static OpenScopes scopes;
    return scopes;
}

}  // namespace

ErrorHandlerScope::ErrorHandlerScope() : outermost_(Scopes().Enter()) {
    if (!outermost_) return;
    H5Eauto_is_v2(H5E_DEFAULT, &formerIsVersion2_);
    if (formerIsVersion2_ != 0) {
        H5Eget_auto2(H5E_DEFAULT, &formerVersion2_, &formerData_);
    } else {
        H5Eget_auto1(&formerVersion1_, &formerData_);
    }
    H5Eset_auto2(H5E_DEFAULT, PrintHdf5ErrorStack, nullptr);
}

ErrorHandlerScope::~ErrorHandlerScope() {
    Scopes().Leave();
    if (!outermost_) return;
    // A stack that is left on a thread makes the library complain at exit.
    H5Eclear2(H5E_DEFAULT);
    if (formerIsVersion2_ != 0) {
        H5Eset_auto2(H5E_DEFAULT, formerVersion2_, formerData_);
    } else {
        H5Eset_auto1(formerVersion1_, formerData_);
    }
}

void OnFailure::Raise() const {
    const char* message = nullptr;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, TakeInnermostMessage, &message);
    throw Failure(code, message != nullptr ? message : "", line, file);
}

Handle::~Handle() {
    if (!*this) return;
    const ErrorHandlerScope scope;
    H5Idec_ref(id_);
}

VariableData::VariableData(hid_t memoryType, hsize_t count, void* records)
    : memoryType_(memoryType),
      space_(Call(StatusCode::ReadFailed, H5Screate_simple, 1, &count, nullptr)),
      records_(records) {}

VariableData::~VariableData() {
    const ErrorHandlerScope scope;
    H5Dvlen_reclaim(memoryType_, *space_, H5P_DEFAULT, records_);
}

herr_t CollectName(const char* name, void* names) noexcept {
    try {
        static_cast<std::vector<std::string>*>(names)->emplace_back(name);
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
