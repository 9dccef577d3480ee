#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "host-interfaces/data/Window2D.h"

namespace Vosk::Dodivizod::Analysis {

/// A window with a value in each cell. It views memory that a matrix or a frame buffer owns, and is valid
/// until that is resized or ends. Rows and columns count from 0, whatever the window's origin.
template <class T>
class DataWindow2D : public Window2D {
public:
    /// `first` is the cell [0][0]; `stride` values lie between the starts of two rows.
    DataWindow2D(const Window2D& window, T* first, std::ptrdiff_t stride, T noData)
        : Window2D(window), first_(first), stride_(stride), noData_(noData) {}

    T* operator[](std::ptrdiff_t row) { return first_ + row * stride_; }
    const T* operator[](std::ptrdiff_t row) const { return first_ + row * stride_; }
    std::span<T> Row(std::ptrdiff_t row) { return {(*this)[row], static_cast<std::size_t>(Width())}; }
    std::span<const T> Row(std::ptrdiff_t row) const { return {(*this)[row], static_cast<std::size_t>(Width())}; }
    /// Whether each row follows the one before without a gap.
    bool IsContiguous() const { return stride_ == Width(); }

    /// The value that marks a point without data. Whatever is not below it counts as such, NaN too.
    T NoData() const { return noData_; }
    bool IsDataValid(T value) const { return value < noData_; }
    bool IsNoData(T value) const { return !IsDataValid(value); }

    void SetAll(T value) {
        for (int row = 0; row < Height(); ++row) std::ranges::fill(Row(row), value);
    }

private:
    T* first_;
    std::ptrdiff_t stride_;
    T noData_;
};

}  // namespace Vosk::Dodivizod::Analysis
