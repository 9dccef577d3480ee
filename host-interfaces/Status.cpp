#include "host-interfaces/Status.h"

#include <utility>

namespace Vosk::Dodivizod::Analysis {
namespace {

std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

struct Status::Details {
    int severity = 0;
    int line = 0;
    std::string file;
    std::string message;
};

Status::Status(int line, const char* file, const char* message) : Status(0, StatusCode::Success, line, file, message) {}

Status::Status(int severity, int code, int line, const char* file, const char* message)
    : Status(severity, code, line, file, TextOrEmpty(message)) {}

Status::Status(int severity, int code, int line, const char* file, std::string message)
    : code_(code),
      details_(std::make_shared<Details>(Details{severity, line, TextOrEmpty(file), std::move(message)})) {}

Status Status::Error(StatusCode code, std::string message, int line, const char* file) {
    return {errorSeverity, code, line, file, std::move(message)};
}

int Status::GetSeverity() const { return GetDetails().severity; }

int Status::GetLine() const { return GetDetails().line; }

const std::string& Status::GetFile() const { return GetDetails().file; }

const std::string& Status::GetMessage() const { return GetDetails().message; }

std::string Status::GetPrintString() const {
    const auto& [severity, line, file, message] = GetDetails();
    std::string text = "Success";
    if (IsFailure()) text = "Error " + std::to_string(code_) + ", severity " + std::to_string(severity);
    if (!file.empty()) text += ", at " + file + ":" + std::to_string(line);
    if (!message.empty()) text += ": " + message;
    return text;
}

const Status::Details& Status::GetDetails() const {
    static const Details none;
    return details_ ? *details_ : none;
}

}  // namespace Vosk::Dodivizod::Analysis
