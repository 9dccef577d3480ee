#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <hdf5.h>

#include "dodivizod/storage/Core/Failure.h"

// How the container calls the HDF5 library: through `Call`, with a `Handle` for every identifier. It uses the C
// interface, because the C++ classes swallow a failed close and then close the identifier a second time.
//
// The classes of this folder are for one call at a time: no two calls into the container may overlap, whatever their
// threads and filers.
namespace Vosk::Dodivizod::Storage::Hdf5 {

/// For a scope, sends the calling thread's error stacks to the host's printer.
///
/// The library keeps a handler for each thread, and only that thread can change it. A handler that stayed installed
/// would miss the other threads, and would dangle when another thread unloads the module. A scope inside another
/// one of the same thread costs nothing, so an operation that makes many calls opens one around them all.
class ErrorHandlerScope {
public:
    ErrorHandlerScope();
    ~ErrorHandlerScope();
    ErrorHandlerScope(const ErrorHandlerScope&) = delete;
    ErrorHandlerScope& operator=(const ErrorHandlerScope&) = delete;

private:
    /// Whether this is the outermost scope of its thread.
    bool outermost_;
    // The host may have installed its handler through either version of the interface.
    unsigned formerIsVersion2_ = 1;
    H5E_auto1_t formerVersion1_ = nullptr;
    H5E_auto2_t formerVersion2_ = nullptr;
    void* formerData_ = nullptr;
};

/// The code that a failed call is to have, and the place of the call.
struct OnFailure {
    // NOLINTNEXTLINE(google-explicit-constructor)
    OnFailure(StatusCode failureCode, int callLine = __builtin_LINE(), const char* callFile = __builtin_FILE())
        : code(failureCode), line(callLine), file(callFile) {}

    /// Throws the failure, with the innermost message of the error stack, which it empties.
    [[noreturn]] void Raise() const;

    StatusCode code;
    int line;
    const char* file;
};

/// Calls a function of the library and answers its result. A negative one is a failure.
template <class Result, class... Parameters>
Result Call(const OnFailure& onFailure, Result (*function)(Parameters...),
            std::type_identity_t<Parameters>... arguments) {
    const ErrorHandlerScope scope;
    const Result result = function(arguments...);
    if constexpr (!std::is_unsigned_v<Result>) {
        if (result < 0) onFailure.Raise();
    }
    return result;
}

/// The one owner of an identifier of any kind. Its destructor cannot report a failure, so what was written is
/// released and closed explicitly.
class Handle {
public:
    Handle() = default;
    explicit Handle(hid_t id) : id_(id) {}
    Handle(Handle&& other) noexcept : id_(other.Release()) {}
    Handle& operator=(Handle other) noexcept {
        std::swap(id_, other.id_);
        return *this;
    }
    ~Handle();

    explicit operator bool() const { return id_ != H5I_INVALID_HID; }
    hid_t operator*() const { return id_; }
    hid_t Release() { return std::exchange(id_, H5I_INVALID_HID); }

private:
    hid_t id_ = H5I_INVALID_HID;
};

/// A text that the library has allocated.
using LibraryText = std::unique_ptr<char, decltype(&H5free_memory)>;

/// Frees, when it ends, the texts and lists that the library has put into records. The records start out zeroed.
class VariableData {
public:
    VariableData(hid_t memoryType, hsize_t count, void* records);
    ~VariableData();
    VariableData(const VariableData&) = delete;
    VariableData& operator=(const VariableData&) = delete;

private:
    hid_t memoryType_;
    Handle space_;
    void* records_;
};

/// Adds `name` to the `std::vector<std::string>` at `names`: the step of an iteration over links or attributes.
herr_t CollectName(const char* name, void* names) noexcept;

}  // namespace Vosk::Dodivizod::Storage::Hdf5
