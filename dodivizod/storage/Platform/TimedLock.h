#pragma once

#include <chrono>
#include <mutex>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {

/// Holds a file's mutex for a scope. Its owner may take it again; another thread waits ten seconds for it and
/// then fails with `LockTimeout`.
class TimedLock {
public:
    using Mutex = std::recursive_timed_mutex;

    // On the system clock, because GCC 12's ThreadSanitizer does not see a wait on the steady one.
    explicit TimedLock(Mutex& mutex) : lock_(mutex, std::chrono::system_clock::now() + std::chrono::seconds(10)) {
        if (!lock_.owns_lock()) throw Failure(StatusCode::LockTimeout);
    }

private:
    std::unique_lock<Mutex> lock_;
};

}  // namespace Vosk::Dodivizod::Storage
