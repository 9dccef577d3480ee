#include "host-interfaces/Status.h"

#include <utility>

namespace Vosk::Dodivizod::Analysis {
namespace {

std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

Status::Status(int line, const char* file, const char* message) : Status(0, StatusCode::Success, line, file, message) {}

Status::Status(int severity, int code, int line, const char* file, const char* message)
    : Status(severity, code, line, file, TextOrEmpty(message)) {}

Status::Status(int severity, int code, int line, const char* file, std::string message)
    : severity_(severity), code_(code), line_(line), file_(TextOrEmpty(file)), message_(std::move(message)) {}

Status Status::Error(StatusCode code, std::string message, int line, const char* file) {
    return {errorSeverity, code, line, file, std::move(message)};
}

std::string Status::GetPrintString() const {
    std::string text = "Success";
    if (IsFailure()) text = "Error " + std::to_string(code_) + ", severity " + std::to_string(severity_);
    if (!file_.empty()) text += ", at " + file_ + ":" + std::to_string(line_);
    if (!message_.empty()) text += ": " + message_;
    return text;
}

}  // namespace Vosk::Dodivizod::Analysis
