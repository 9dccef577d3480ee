/*
 * Builds the filer lock from a flag; the mutex guards only the flag and is not held while the
 * filer stays locked.
 */
#include "host-interfaces/DataFiler.h"

namespace Vosk::Dodivizod::Analysis {

DataFiler::~DataFiler() = default;

void DataFiler::LockFiler() {
    std::unique_lock lock(lockMutex_);
    unlocked_.wait(lock, [this] { return !locked_; });
    locked_ = true;
}

void DataFiler::UnlockFiler() {
    const std::scoped_lock lock(lockMutex_);
    locked_ = false;
    unlocked_.notify_one();
}

}  // namespace Vosk::Dodivizod::Analysis
