#pragma once

#include <sys/types.h>

namespace Vosk::Dodivizod::Storage {

/// The process in which it was made. A child of a fork shares its parent's open files and their locks, so nothing
/// keeps the two apart in a file: what an object opened for writing in one process, it writes in that process alone.
class OwnerProcess {
public:
    OwnerProcess();

    /// Whether the calling process is the one that made it.
    bool IsCurrent() const;

private:
    pid_t id_;
};

}  // namespace Vosk::Dodivizod::Storage
