#pragma once

#include <memory>
#include <string>

#include "host-interfaces/StatusCode.h"

namespace Vosk::Dodivizod::Analysis {

/// The outcome of an operation: success, or a failure with a code, the place that raised it and an
/// optional message. A plain value that owns its texts, so it may outlive the module that made it.
class Status {
public:
    static constexpr int errorSeverity = 4;

    /// Success.
    Status() = default;
    /// Success, with the place that reports it. The texts may be null.
    Status(int line, const char* file, const char* message = nullptr);
    /// A failure, unless `code` is 0. The texts may be null.
    Status(int severity, int code, int line, const char* file, const char* message = nullptr);
    Status(int severity, int code, int line, const char* file, std::string message);

    /// A failure of error severity, raised at the caller's line.
    static Status Error(StatusCode code, std::string message = {}, int line = __builtin_LINE(),
                        const char* file = __builtin_FILE());

    bool IsSuccess() const { return code_ == StatusCode::Success; }
    bool IsFailure() const { return !IsSuccess(); }

    /// A `StatusCode` value.
    int GetCode() const { return code_; }
    int GetSeverity() const;
    int GetLine() const;
    const std::string& GetFile() const;
    /// Empty when the code says it all.
    const std::string& GetMessage() const;

    /// One line for a log, with everything above.
    std::string GetPrintString() const;

private:
    struct Details;
    const Details& GetDetails() const;

    // Every node of a metadata tree has a status, so success is small and allocates nothing.
    int code_ = StatusCode::Success;
    std::shared_ptr<const Details> details_;
};

}  // namespace Vosk::Dodivizod::Analysis
