/*
 * Turns a window, a layer count and a cell size into one zeroed block, replacing the held one
 * after all checks and the allocation succeed.
 */
#include "host-interfaces/data/CellMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <string>

namespace Vosk::Dodivizod::Analysis {
namespace {

/// Filling a large block is mostly page faults, and with huge pages there are 512 times fewer. Only a hint.
void PreferHugePages(void* block, std::size_t size) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    // `std::align` moves `block` up to a 2 MiB boundary, shrinks `size` to match, and gives null
    // when no whole huge page fits. A 5 MiB block that starts 1 MiB past a boundary keeps 4 MiB,
    // so two pages are advised.
    if (std::align(hugePage, hugePage, block, size) != nullptr)
        madvise(block, size / hugePage * hugePage, MADV_HUGEPAGE);
}

}  // namespace

Status CellMemory::Allocate(const Window2D& window, int layers, std::size_t cellSize) {
    const auto shape = [&] {
        return std::to_string(layers) + " x " + std::to_string(window.Height()) + " x " +
               std::to_string(window.Width()) + " values";
    };
    std::ptrdiff_t bytes = 0;
    if (!window.IsWellFormed() || layers < 0 || __builtin_mul_overflow(window.CellCount(), layers, &bytes) ||
        __builtin_mul_overflow(bytes, cellSize, &bytes)) {
        return Status::Error(StatusCode::InvalidArgument, "Invalid size: " + shape());
    }
    // At least one byte is requested, since `calloc` may answer a size of 0 with null, which would
    // pass for a lack of memory.
    void* const block = std::calloc(std::max<std::size_t>(static_cast<std::size_t>(bytes), 1), 1);
    if (block == nullptr) return Status::Error(StatusCode::OutOfMemory, "No memory for " + shape());
    PreferHugePages(block, static_cast<std::size_t>(bytes));
    block_.reset(block);
    return {};
}

}  // namespace Vosk::Dodivizod::Analysis
