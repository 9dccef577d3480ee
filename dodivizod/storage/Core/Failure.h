#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage {

/// Ends an operation with a status. It is thrown inside the module, so that the main path reads straight
/// down and the first failure is the outcome, and never leaves it: `StatusHolder::Perform` catches it.
class Failure : public std::exception {
public:
    explicit Failure(StatusCode code, std::string message = {}, int line = __builtin_LINE(),
                     const char* file = __builtin_FILE())
        : status_(Status::Error(code, std::move(message), line, file)) {}

    /// Passes on the failure of another object, which has been printed already or is the host's own.
    explicit Failure(Status status) : status_(std::move(status)), relayed_(true) {}

    const Status& GetStatus() const { return status_; }
    bool IsRelayed() const { return relayed_; }
    const char* what() const noexcept override { return status_.GetMessage().c_str(); }

private:
    Status status_;
    bool relayed_ = false;
};

/// Relays `status` when it is a failure.
inline void Check(const Status& status) {
    if (status.IsFailure()) throw Failure(status);
}

/// Runs `body` and answers how it ended. A failure that it raises is printed; a lack of memory is one.
template <class Body>
Status Attempt(Body&& body) {
    const auto printed = [](Status status) {
        StackTraceUtil::PrintStackTrace("%s", status.GetPrintString().c_str());
        return status;
    };
    try {
        std::forward<Body>(body)();
        return {};
    } catch (const Failure& failure) {
        return failure.IsRelayed() ? failure.GetStatus() : printed(failure.GetStatus());
    } catch (const std::bad_alloc&) {
        return printed(Status::Error(StatusCode::OutOfMemory));
    } catch (const std::length_error&) {
        return printed(Status::Error(StatusCode::OutOfMemory));
    }
}

/// Runs clean-up steps that must all happen, and remembers the first that failed.
class FirstFailure {
public:
    template <class Step>
    void Run(Step&& step) {
        Status outcome = Attempt(std::forward<Step>(step));
        if (first_.IsSuccess()) first_ = std::move(outcome);
    }
    const Status& GetStatus() const { return first_; }

private:
    Status first_;
};

/// The status of an object that the host calls: the boundary at which a `Failure` becomes a status.
class StatusHolder {
protected:
    /// Runs the body of a host operation and makes its outcome the status. Answers what the body answers,
    /// or null, 0 or false when it failed.
    template <class Body>
    auto Perform(Body&& body) {
        using Result = std::invoke_result_t<Body>;
        if constexpr (std::is_void_v<Result>) {
            status_ = Attempt(std::forward<Body>(body));
        } else {
            Result result{};
            status_ = Attempt([&] { result = body(); });
            return result;
        }
    }

    /// For an operation that cannot fail: resets the status and answers `result`.
    template <class T>
    T&& Succeed(T&& result) {
        ResetStatus();
        return std::forward<T>(result);
    }

    void ResetStatus() {
        if (status_.IsFailure()) status_ = {};
    }
    Status& OwnStatus() { return status_; }

private:
    Status status_;
};

}  // namespace Vosk::Dodivizod::Storage
