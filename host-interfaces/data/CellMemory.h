#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "host-interfaces/Status.h"
#include "host-interfaces/data/Window2D.h"

namespace Vosk::Dodivizod::Analysis {

/// The zeroed memory behind a matrix or a frame buffer. Unlike a vector it fails with a status, and leaves
/// the zeroing of large blocks to the operating system, so that a read touches each page only once.
class CellMemory {
public:
    /// Replaces the memory by `layers` windows of `cellSize`-byte cells. A size that is negative or overflows
    /// gives `InvalidArgument`, a lack of memory `OutOfMemory`; the present memory then stays.
    Status Allocate(const Window2D& window, int layers, std::size_t cellSize);

    template <class T>
    T* As() const {
        return static_cast<T*>(block_.get());
    }

private:
    struct Free {
        void operator()(void* block) const { std::free(block); }
    };

    std::unique_ptr<void, Free> block_;
};

}  // namespace Vosk::Dodivizod::Analysis
