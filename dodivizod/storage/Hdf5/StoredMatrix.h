#pragma once

#include <string_view>

#include "dodivizod/storage/Hdf5/NewItem.h"

// A matrix is a dataset {rows, columns} of 32-bit integers or doubles. Its attributes give its window, its no-data
// value and the converters of its three axes.
namespace Vosk::Dodivizod::Storage::Hdf5 {

template <class T>
constexpr ElementDataType matrixType =
    std::is_integral_v<T> ? ElementDataType::IntMatrix : ElementDataType::DoubleMatrix;

template <class T>
NewItem MatrixItem(const DataMatrix2D<T>& matrix);

/// Reads the part inside `window` (null: all of it) of the item `name`, in the matrix's own Z unit.
template <class T>
void ReadMatrix(std::string_view name, const DataSet& dataSet, DataMatrix2D<T>& matrix, const Window2D* window);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
