#pragma once

#include <cstdint>

namespace Vosk::Dodivizod::Analysis {

/// A rectangle of camera pixels. A plain value; any four numbers are allowed and no operation overflows.
class Window2D {
public:
    constexpr Window2D() = default;
    constexpr Window2D(int rowStart, int columnStart, int width, int height)
        : rowStart_(rowStart), columnStart_(columnStart), width_(width), height_(height) {}

    constexpr int RowStart() const { return rowStart_; }
    constexpr int ColumnStart() const { return columnStart_; }
    constexpr int Width() const { return width_; }
    constexpr int Height() const { return height_; }
    /// One past the last row and the last column.
    constexpr std::int64_t RowEnd() const { return std::int64_t{rowStart_} + height_; }
    constexpr std::int64_t ColumnEnd() const { return std::int64_t{columnStart_} + width_; }

    constexpr bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    constexpr std::uint64_t CellCount() const {
        return IsEmpty() ? 0 : static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_);
    }
    /// Whether it can be the window of data: no negative size, and ends that an `int` can hold.
    bool IsWellFormed() const;

    /// True when they share no cell, so an empty window is disjoint from every window.
    bool IsDisjoint(const Window2D& other) const { return Intersection(other).IsEmpty(); }
    /// The zero window when they share no cell.
    Window2D Intersection(const Window2D& other) const;
    /// The smallest window around the edges of both. A size beyond `int` is cut to the largest.
    Window2D Union(const Window2D& other) const;
    /// Widened to the absolute 4-pixel grid. A size beyond `int` is cut to the largest.
    Window2D QuadAligned() const;
    /// Whether no edge of `other` lies outside this window.
    bool Contains(const Window2D& other) const;

    constexpr bool operator==(const Window2D&) const = default;

private:
    int rowStart_ = 0;
    int columnStart_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
