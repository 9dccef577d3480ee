#include "dodivizod/storage/Hdf5/StoredMatrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/StorableValue.h"
#include "dodivizod/storage/Hdf5/StoredWindow.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr const char* unstorableHeight = "A value with data has no finite value in the converter's base unit";

// What an integer matrix must hold in each unit.

/// Whether `scaled` is a value with data of `matrix`: from the lowest 32-bit integer to below its no-data value.
bool IsIntegerWithData(const IntMatrix2D& matrix, double scaled) {
    return scaled >= std::numeric_limits<std::int32_t>::min() && scaled < matrix.NoData();
}

/// For a write, which stores integers in the base unit: fails with `UnsuitableConverter` unless each value with data
/// stays a whole value with data there. A map in quarter fringes that holds 6 is refused, since 1.5 fringes is none.
void RequireWholeInBaseUnit(const IntMatrix2D& matrix, double scale) {
    const auto staysWhole = [&](std::int32_t value) {
        const double scaled = value * scale;
        return matrix.IsNoData(value) || (scaled == std::trunc(scaled) && IsIntegerWithData(matrix, scaled));
    };
    if (!std::ranges::all_of(matrix.Values(), staysWhole)) {
        throw Failure(StatusCode::UnsuitableConverter, "Z unit converter");
    }
}

/// For a read into another unit: fails with `UnsuitableConverter` unless the extremes, scaled and cut toward zero,
/// are values with data. The scale is monotonic, so the values between them are too.
void RequireIntegersFitScaled(const IntMatrix2D& matrix, double scale) {
    const PeakValley extremes = PeakValley::Calculate(matrix);
    if (!IsIntegerWithData(matrix, std::trunc(extremes.peak * scale)) ||
        !IsIntegerWithData(matrix, std::trunc(extremes.valley * scale))) {
        throw Failure(StatusCode::UnsuitableConverter, "Z unit converter");
    }
}

// What a double matrix must hold. A height with data is a finite number below the host's no-data mark; a read gives
// the mark and all above it as no data, and refuses -inf.

/// For a read: gives each value that the container marks as no data (at `storedNoData` or above), or that the host
/// counts as such, the matrix's no-data value, and answers whether every other value is a height with data.
bool MarkNoDataAndCheck(std::span<double> values, double storedNoData, double matrixNoData) {
    // Most containers mark no data as the matrix does, and hold no value to change; a pass that only reads the
    // values is the cheapest way to tell.
    if (storedNoData == matrixNoData && AllFinite(values)) return true;
    for (double& value : values) value = value < storedNoData ? HeightOrInfinity(value) : matrixNoData;
    return AllFinite(values);
}

/// For a read into another unit: fails unless each height with data stays one once scaled, and then leaves every
/// value without data. `ReadFailed` when it fails already in a unit that the stored converter gives; else
/// `UnsuitableConverter`, since the same read succeeds in another unit.
void RequireHeightsFitScaled(std::string_view item, DoubleMatrix2D& matrix, double scale, const UnitConverter& stored) {
    const PeakValley extremes = PeakValley::Calculate(matrix);
    const auto overflows = [&](double factor) {
        return !AllFinite(
            std::array{HeightOrInfinity(extremes.peak * factor), HeightOrInfinity(extremes.valley * factor)});
    };
    if (!overflows(scale)) return;
    const UnitConverter& requested = RequireConverter(matrix.GetZUnitManager());
    // The values are still in the stored unit, not in the one that the matrix's converter says.
    matrix.SetAll(matrix.NoData());
    RefuseInfiniteValue(
        item,
        OverflowsInFileUnits(stored, requested, [&](double toRequested) { return overflows(scale / toRequested); }),
        requested);
}

/// For a write: whether a read gives back each value with data among the `stored` heights. Scaled heights hold only
/// heights with data, +inf for those that are none, and the no-data mark, so they pass when all are finite. So do
/// most heights stored as they are; only those that hold points without data need the slower exact look.
bool ReadsBack(std::span<const double> stored, double noData, double scale) {
    return AllFinite(stored) ||
           (scale == 1.0 && AllFinite(stored, [noData](double value) { return value < noData ? value : 0.0; }));
}

/// Reads the part `box` of a double matrix in batches of rows that stay in the processor's cache, and marks each
/// batch's points without data right after its read. Fails with `ReadFailed` when a value with data is no height: the
/// container holds the values in their own unit, so only damage, or a writer that marks no data otherwise, gives one.
/// A read that fails part way leaves the batches that it read marked, and the rest without data.
void ReadDoubleRows(std::string_view item, const DataSet& dataSet, const DataSet::Box& box, DoubleMatrix2D& matrix,
                    double storedNoData) {
    constexpr std::size_t batchBytes = std::size_t{1} << 20;
    const hsize_t width = box.size[1];
    const hsize_t rowsPerBatch = std::max<hsize_t>(1, batchBytes / sizeof(double) / std::max<hsize_t>(width, 1));
    // A code of NaN marks the NaN values, which have no data as any NaN has, and leaves every other value a height.
    const double code = std::isnan(storedNoData) ? std::numeric_limits<double>::infinity() : storedNoData;
    const double noData = matrix.NoData();
    bool allHeights = true;
    hsize_t rowsRead = 0;
    try {
        ForEachPiece(0, box.size[0], rowsPerBatch, [&](hsize_t first, hsize_t rows) {
            DataSet::Box part = box;
            part.start[0] += first;
            part.size[0] = rows;
            const std::span<double> values = matrix.Values().subspan(first * width, rows * width);
            dataSet.Read(NumberType<double>(), part, values.data());
            allHeights = MarkNoDataAndCheck(values, code, noData) && allHeights;
            rowsRead = first + rows;
        });
    } catch (...) {
        // The rows from the batch that failed on are without data, as a refused read leaves them all.
        std::ranges::fill(matrix.Values().subspan(rowsRead * width), noData);
        throw;
    }
    if (!allHeights) {
        matrix.SetAll(noData);
        RefuseInfiniteValue(item, true, RequireConverter(matrix.GetZUnitManager()));
    }
}

/// Calls `write` with each batch of the heights of `matrix` as they are stored, in the base unit by `scale`, and
/// fails with `WriteFailed` at the first batch that holds a value with data that a read could not give back. Each
/// batch is checked where its values are in the processor's cache: scaled heights right after their scaling, before
/// `write`; heights stored as they are come from the host's memory, and are checked right after `write` has copied
/// them. A refusal takes a new item's dataset away again, so that its values are never read; a stored item's values
/// are all checked before the first is written over.
void ForEachStoredBatch(const DataSet& dataSet, const DoubleMatrix2D& matrix, double scale,
                        const std::function<void(hsize_t first, hsize_t count, const double* values)>& write) {
    const auto width = static_cast<std::size_t>(matrix.Width());
    const double noData = matrix.NoData();
    const auto require = [&](std::span<const double> stored) {
        if (!ReadsBack(stored, noData, scale)) throw Failure(StatusCode::WriteFailed, unstorableHeight);
    };
    std::vector<double> scaled;
    dataSet.ForEachBatch([&](hsize_t first, hsize_t count) {
        const std::span<const double> heights = matrix.Values().subspan(first * width, count * width);
        if (scale == 1.0) {
            write(first, count, heights.data());
            return require(heights);
        }
        scaled.resize(heights.size());
        std::ranges::transform(heights, scaled.begin(),
                               [&](double value) { return value < noData ? HeightOrInfinity(value * scale) : noData; });
        require(scaled);
        write(first, count, scaled.data());
    });
}

template <class T>
void WriteScaledRows(DataSet& dataSet, const DataMatrix2D<T>& matrix, double scale) {
    const auto width = static_cast<std::size_t>(matrix.Width());
    dataSet.ForEachBatch([&](hsize_t first, hsize_t count) {
        std::vector<T> scaled(count * width);
        std::ranges::transform(matrix.Values().subspan(first * width, scaled.size()), scaled.begin(), [&](T value) {
            return matrix.IsDataValid(value) ? static_cast<T>(value * scale) : value;
        });
        dataSet.WriteSlices(NumberType<T>(), first, count, scaled.data());
    });
}

}  // namespace

template <class T>
NewItem MatrixItem(const DataMatrix2D<T>& matrix) {
    RequireConverters(matrix);
    const double scale = ScaleToBaseUnit(RequireConverter(matrix.GetZUnitManager()));
    if constexpr (std::is_integral_v<T>) {
        if (scale != 1.0) RequireWholeInBaseUnit(matrix, scale);
    }

    const auto write = [&matrix, scale](DataSet& dataSet, std::int32_t groupNumber) {
        if constexpr (std::is_floating_point_v<T>) {
            ForEachStoredBatch(dataSet, matrix, scale, [&](hsize_t first, hsize_t count, const double* values) {
                dataSet.WriteSlices(NumberType<double>(), first, count, values);
            });
        } else if (scale == 1.0) {
            dataSet.WriteAll(NumberType<T>(), matrix.Values().data());
        } else {
            WriteScaledRows(dataSet, matrix, scale);
        }
        const Hdf5AttributeHelper attributes = dataSet.Attributes();
        attributes.WriteValue(names::coordinates, Window2D(matrix));
        attributes.WriteValue(names::noData, matrix.NoData());
        attributes.WriteValue(names::groupNumber, groupNumber);
        attributes.WriteConverter(names::xConverter, RequireConverter(matrix.GetXUnitManager()));
        attributes.WriteConverter(names::yConverter, RequireConverter(matrix.GetYUnitManager()));
        attributes.WriteConverter(names::zConverter, RequireConverter(matrix.GetZUnitManager()));
    };
    NewItem item{matrixType<T>, {NumberType<T>(), ShapeOf(matrix), DataSetLayout::Slices}, write, {}};
    if constexpr (std::is_floating_point_v<T>)
        item.refuseValues = [&matrix, scale](const DataSet& stored) {
            ForEachStoredBatch(stored, matrix, scale, [](hsize_t, hsize_t, const double*) {});
        };
    return item;
}

template <class T>
void ReadMatrix(std::string_view name, const DataSet& dataSet, DataMatrix2D<T>& matrix, const Window2D* window) {
    const Hdf5AttributeHelper attributes = dataSet.Attributes();
    const Window2D coordinates = attributes.ReadWindow(names::coordinates);
    const double noData = attributes.ReadDouble(names::noData);
    const std::unique_ptr<UnitConverter> x = attributes.ReadConverter(names::xConverter).MakeUnitConverter();
    const std::unique_ptr<UnitConverter> y = attributes.ReadConverter(names::yConverter).MakeUnitConverter();
    const std::unique_ptr<UnitConverter> z = attributes.ReadConverter(names::zConverter).MakeUnitConverter();
    if (dataSet.Extents().size() != 2)
        throw Failure(StatusCode::ReadFailed, "Invalid Matrix data shape (not 2D array)");
    dataSet.RequireFitsIn(NumberType<T>());
    const Window2D stored = CoveredWindow(dataSet, coordinates);
    const Window2D part = WindowToRead(stored, window);

    const double scale = MatchUnitConverters(matrix, {*x, *y, *z});
    Check(matrix.Resize(part));
    const DataSet::Box box{OffsetOf(part, stored), ShapeOf(part)};

    if constexpr (std::is_integral_v<T>) {
        try {
            dataSet.Read(NumberType<T>(), box, matrix.Values().data());
        } catch (...) {
            // Which values a failed read reached it does not tell, so none counts as read.
            matrix.SetAll(matrix.NoData());
            throw;
        }
        if (noData < matrix.NoData()) {
            std::ranges::replace_if(
                matrix.Values(), [noData](T value) { return value >= noData; }, matrix.NoData());
        }
        if (scale == 1.0) return;
        RequireIntegersFitScaled(matrix, scale);
    } else {
        ReadDoubleRows(name, dataSet, box, matrix, noData);
        if (scale == 1.0) return;
        RequireHeightsFitScaled(name, matrix, scale, *z);
    }
    matrix.TimesEquals(scale);
}

template NewItem MatrixItem(const IntMatrix2D&);
template NewItem MatrixItem(const DoubleMatrix2D&);
template void ReadMatrix(std::string_view, const DataSet&, IntMatrix2D&, const Window2D*);
template void ReadMatrix(std::string_view, const DataSet&, DoubleMatrix2D&, const Window2D*);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
