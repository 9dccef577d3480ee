#pragma once

#include <cstddef>

#include "dodivizod/storage/Hdf5/Checked/DataSet.h"

// Where the values of a matrix or of a frame lie on the camera.
namespace Vosk::Dodivizod::Storage::Hdf5 {

/// The window that the last two axes of `dataSet` cover when they start at the corner of `origin`.
inline Window2D CoveredWindow(const DataSet& dataSet, const Window2D& origin) {
    const std::size_t rank = dataSet.Extents().size();
    const Window2D covered(origin.RowStart(), origin.ColumnStart(), dataSet.Extent(rank - 1), dataSet.Extent(rank - 2));
    if (!covered.IsWellFormed()) throw Failure(StatusCode::ReadFailed, "The stored window is not valid");
    return covered;
}

/// The part of `stored` that a read of `requested` (null: all of it) gives.
inline Window2D WindowToRead(const Window2D& stored, const Window2D* requested) {
    if (requested == nullptr) return stored;
    if (requested->IsDisjoint(stored)) throw Failure(StatusCode::DisjointWindow);
    return requested->Intersection(stored);
}

/// {rows, columns}, of a window that is well formed.
inline Shape ShapeOf(const Window2D& window) {
    return {static_cast<hsize_t>(window.Height()), static_cast<hsize_t>(window.Width())};
}

/// {row, column} of `inner` within `outer`.
inline Shape OffsetOf(const Window2D& inner, const Window2D& outer) {
    return {static_cast<hsize_t>(std::int64_t{inner.RowStart()} - outer.RowStart()),
            static_cast<hsize_t>(std::int64_t{inner.ColumnStart()} - outer.ColumnStart())};
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
