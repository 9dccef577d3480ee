/*
 * Builds new windows by choosing four edges and having one helper turn them back into starts and
 * sizes, with the ends held in 64 bits so that a start plus a size cannot wrap.
 */
#include "host-interfaces/data/Window2D.h"

#include <algorithm>
#include <limits>

namespace Vosk::Dodivizod::Analysis {
namespace {

constexpr std::int64_t largestInt = std::numeric_limits<int>::max();

// An end that lies before its start gives size 0, which is how windows that do not meet come out
// empty.
Window2D FromEdges(int rowStart, int columnStart, std::int64_t rowEnd, std::int64_t columnEnd) {
    const auto size = [](std::int64_t start, std::int64_t end) {
        return static_cast<int>(std::clamp<std::int64_t>(end - start, 0, largestInt));
    };
    return {rowStart, columnStart, size(columnStart, columnEnd), size(rowStart, rowEnd)};
}

}  // namespace

bool Window2D::IsWellFormed() const {
    return width_ >= 0 && height_ >= 0 && RowEnd() <= largestInt && ColumnEnd() <= largestInt;
}

Window2D Window2D::Intersection(const Window2D& other) const {
    const Window2D shared = FromEdges(std::max(rowStart_, other.rowStart_), std::max(columnStart_, other.columnStart_),
                                      std::min(RowEnd(), other.RowEnd()), std::min(ColumnEnd(), other.ColumnEnd()));
    // Drops the leftover starts, so that all empty intersections compare equal.
    return shared.IsEmpty() ? Window2D() : shared;
}

Window2D Window2D::Union(const Window2D& other) const {
    return FromEdges(std::min(rowStart_, other.rowStart_), std::min(columnStart_, other.columnStart_),
                     std::max(RowEnd(), other.RowEnd()), std::max(ColumnEnd(), other.ColumnEnd()));
}

Window2D Window2D::QuadAligned() const {
    // Clearing the two low bits rounds down, also below zero: a start of 5 and an end of 11 become
    // 4 and 12, and a start of -1 becomes -4.
    return FromEdges(rowStart_ & ~3, columnStart_ & ~3, (RowEnd() + 3) & ~3, (ColumnEnd() + 3) & ~3);
}

bool Window2D::Contains(const Window2D& other) const {
    return rowStart_ <= other.rowStart_ && columnStart_ <= other.columnStart_ && other.RowEnd() <= RowEnd() &&
           other.ColumnEnd() <= ColumnEnd();
}

}  // namespace Vosk::Dodivizod::Analysis
