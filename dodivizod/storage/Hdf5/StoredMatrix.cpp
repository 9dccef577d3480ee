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
#include "dodivizod/storage/Platform/OverlappedBatches.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

bool IsValidValue(const IntMatrix2D& matrix, double value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value < matrix.NoData();
}

/// Integers must not lose their fractions on the way to the base unit.
void RequireWholeValues(const IntMatrix2D& matrix, double scale) {
    const auto staysWhole = [&](std::int32_t value) {
        const double scaled = value * scale;
        return matrix.IsNoData(value) || (scaled == std::trunc(scaled) && IsValidValue(matrix, scaled));
    };
    if (!std::ranges::all_of(matrix.Values(), staysWhole)) {
        throw Failure(StatusCode::UnsuitableConverter, "Z unit converter");
    }
}

void RequireRoomToScale(const IntMatrix2D& matrix, double scale) {
    const PeakValley extremes = PeakValley::Calculate(matrix);
    if (!IsValidValue(matrix, std::trunc(extremes.peak * scale)) ||
        !IsValidValue(matrix, std::trunc(extremes.valley * scale))) {
        throw Failure(StatusCode::UnsuitableConverter, "Z unit converter");
    }
}

/// Gives each value that the container marks as no data (at `storedNoData` or above), or that the host counts as
/// such, the matrix's no-data value, and answers whether each value with data is a finite number below the host's
/// no-data mark.
bool MarkNoData(std::span<double> values, double storedNoData, double matrixNoData) {
    // Most containers mark no data as the matrix does, and hold no value to change; a pass that only reads the
    // values is the cheapest way to tell.
    if (storedNoData == matrixNoData && AllFinite(values)) return true;
    for (double& value : values) value = value < storedNoData ? AsData(value) : matrixNoData;
    return AllFinite(values);
}

/// Reads the part of a double matrix in batches of rows that stay in the processor's cache, and marks each batch's
/// points without data while the next is read. Fails with `ReadFailed` when a value with data is no finite number
/// below the host's no-data mark: the container holds the values in their own unit, so only damage, or a writer that
/// marks no data otherwise, gives one.
void ReadDoubleRows(std::string_view item, const DataSet& dataSet, const DataSet::Box& box, DoubleMatrix2D& matrix,
                    double storedNoData) {
    constexpr std::size_t batchBytes = std::size_t{1} << 20;
    const hsize_t width = box.size[1];
    const hsize_t rowsPerBatch = std::max<hsize_t>(1, batchBytes / sizeof(double) / std::max<hsize_t>(width, 1));
    const auto count = static_cast<std::size_t>((box.size[0] + rowsPerBatch - 1) / rowsPerBatch);
    const std::span<double> all = matrix.Values();
    const auto rows = [&](std::size_t batch) { return std::min(rowsPerBatch, box.size[0] - batch * rowsPerBatch); };
    const auto values = [&](std::size_t batch) {
        return all.subspan(batch * rowsPerBatch * width, rows(batch) * width);
    };
    // A NaN code marks the NaN values, which go without data as any NaN does, and every other value reads.
    const double code = std::isnan(storedNoData) ? std::numeric_limits<double>::infinity() : storedNoData;
    const double noData = matrix.NoData();
    OverlappedBatches marking(count, 0, [&](std::size_t batch) { return MarkNoData(values(batch), code, noData); });
    std::size_t batch = 0;
    const auto readAll = [&] {
        for (; batch < count; ++batch) {
            DataSet::Box part = box;
            part.start[0] += batch * rowsPerBatch;
            part.size[0] = rows(batch);
            dataSet.Read(NumberType<double>(), part, values(batch).data());
            if (!marking.Reach(batch)) return;
        }
    };
    try {
        readAll();
    } catch (...) {
        // A read that fails part way leaves the batches that it read with their points without data marked, and
        // the rest, from the batch that failed on, without data, as a refused read leaves them all.
        marking.Finish();
        std::ranges::fill(all.subspan(batch * rowsPerBatch * width), noData);
        throw;
    }
    if (!marking.Finish()) {
        matrix.SetAll(noData);
        RefuseInfiniteValue(item, true, RequireConverter(matrix.GetZUnitManager()));
    }
}

/// Fails unless every value with data stays a finite number below the host's no-data mark once scaled. `ReadFailed`
/// when it leaves them already in a unit that the stored converter gives, else `UnsuitableConverter`.
void RequireRoomToScale(std::string_view item, const DoubleMatrix2D& matrix, double scale,
                        const UnitConverter& stored) {
    const PeakValley extremes = PeakValley::Calculate(matrix);
    const auto overflows = [&](double factor) {
        return !AllFinite(std::array{AsData(extremes.peak * factor), AsData(extremes.valley * factor)});
    };
    if (!overflows(scale)) return;
    const UnitConverter& requested = RequireConverter(matrix.GetZUnitManager());
    RefuseInfiniteValue(
        item,
        OverflowsInFileUnits(stored, requested, [&](double toRequested) { return overflows(scale / toRequested); }),
        requested);
}

/// Whether each value with data among the `stored` heights is a finite number below the host's no-data mark: a read
/// refuses -inf and gives the mark and all above it as no data, so a write that stored one could not be read back.
/// Scaled heights hold only values with data and the mark, and pass when all are finite. So do most heights stored as
/// they are: only those that hold points without data need the slower exact look.
bool IsStorable(std::span<const double> stored, double noData, double scale) {
    return AllFinite(stored) ||
           (scale == 1.0 && AllFinite(stored, [noData](double value) { return value < noData ? value : 0.0; }));
}

/// The heights of a double matrix as they are stored, in the base unit by `scale`, in the dataset's batches, each
/// checked before it goes to the library. The checks begin at once, on a second thread, and go on while the library
/// writes the batches before: heights stored as they are come from the host's memory, so a check on the writing
/// thread would add a pass over all of them to the write. Scaled heights take turns in two buffers, each scaled and
/// checked while the library writes the other.
///
/// A refusal part way takes a new item's dataset away again; a stored item's values are all checked before the first
/// is written over.
class StoredHeights {
public:
    StoredHeights(const DataSet& dataSet, const DoubleMatrix2D& matrix, double scale)
        : heights_(matrix.Values()),
          width_(static_cast<std::size_t>(matrix.Width())),
          noData_(matrix.NoData()),
          scale_(scale),
          batches_(dataSet.Division()),
          scaled_(ScaledBuffers()),
          // A buffer is free again once the library has written the batch before the one that it is writing.
          prepared_(batches_.Count(), scale == 1.0 ? batches_.Count() : 1,
                    [this](std::size_t batch) { return Prepare(batch); }) {}

    /// Calls `write` with each batch in turn, and fails with `WriteFailed` at the first that holds a value with data
    /// that could not be read back.
    void ForEach(const std::function<void(hsize_t first, hsize_t count, const double* values)>& write) {
        for (std::size_t batch = 0; batch < batches_.Count(); ++batch) {
            if (!prepared_.Reach(batch)) {
                throw Failure(StatusCode::WriteFailed,
                              "A value with data has no finite value in the converter's base unit");
            }
            write(batches_.First(batch), batches_.Length(batch), Stored(batch).data());
        }
    }

private:
    std::span<const double> Heights(std::size_t batch) const {
        return heights_.subspan(batches_.First(batch) * width_, batches_.Length(batch) * width_);
    }

    std::span<const double> Stored(std::size_t batch) const {
        if (scale_ == 1.0) return Heights(batch);
        return std::span(scaled_[batch % 2]).first(Heights(batch).size());
    }

    std::array<std::vector<double>, 2> ScaledBuffers() const {
        if (scale_ == 1.0 || batches_.Count() == 0) return {};
        // No batch is longer than the first two.
        const std::size_t size = std::max(Heights(0).size(), batches_.Count() > 1 ? Heights(1).size() : 0);
        return {std::vector<double>(size), std::vector<double>(size)};
    }

    /// On the second thread: no allocation, no exception.
    bool Prepare(std::size_t batch) {
        if (scale_ != 1.0) {
            std::ranges::transform(Heights(batch), scaled_[batch % 2].begin(),
                                   [&](double value) { return value < noData_ ? AsData(value * scale_) : noData_; });
        }
        return IsStorable(Stored(batch), noData_, scale_);
    }

    std::span<const double> heights_;
    std::size_t width_;
    double noData_;
    double scale_;
    DataSet::Batches batches_;
    std::array<std::vector<double>, 2> scaled_;
    // Last, so that the work starts once the rest is ready.
    OverlappedBatches prepared_;
};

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
        if (scale != 1.0) RequireWholeValues(matrix, scale);
    }

    const auto writeAttributes = [&matrix](const DataSet& dataSet, std::int32_t groupNumber) {
        const Hdf5AttributeHelper attributes = dataSet.Attributes();
        attributes.WriteValue(names::coordinates, Window2D(matrix));
        attributes.WriteValue(names::noData, matrix.NoData());
        attributes.WriteValue(names::groupNumber, groupNumber);
        attributes.WriteConverter(names::xConverter, RequireConverter(matrix.GetXUnitManager()));
        attributes.WriteConverter(names::yConverter, RequireConverter(matrix.GetYUnitManager()));
        attributes.WriteConverter(names::zConverter, RequireConverter(matrix.GetZUnitManager()));
    };
    const auto write = [&matrix, scale, writeAttributes](DataSet& dataSet, std::int32_t groupNumber) {
        if constexpr (std::is_floating_point_v<T>) {
            StoredHeights heights(dataSet, matrix, scale);
            // While the first batch is checked.
            writeAttributes(dataSet, groupNumber);
            heights.ForEach([&](hsize_t first, hsize_t count, const double* values) {
                dataSet.WriteSlices(NumberType<double>(), first, count, values);
            });
        } else {
            if (scale == 1.0) {
                dataSet.WriteAll(NumberType<T>(), matrix.Values().data());
            } else {
                WriteScaledRows(dataSet, matrix, scale);
            }
            writeAttributes(dataSet, groupNumber);
        }
    };
    NewItem item{matrixType<T>, {NumberType<T>(), ShapeOf(matrix), DataSetLayout::Slices}, write, {}};
    if constexpr (std::is_floating_point_v<T>)
        item.refuseValues = [&matrix, scale](const DataSet& stored) {
            StoredHeights(stored, matrix, scale).ForEach([](hsize_t, hsize_t, const double*) {});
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
        RequireRoomToScale(matrix, scale);
    } else {
        ReadDoubleRows(name, dataSet, box, matrix, noData);
        if (scale == 1.0) return;
        RequireRoomToScale(name, matrix, scale, *z);
    }
    matrix.TimesEquals(scale);
}

template NewItem MatrixItem(const IntMatrix2D&);
template NewItem MatrixItem(const DoubleMatrix2D&);
template void ReadMatrix(std::string_view, const DataSet&, IntMatrix2D&, const Window2D*);
template void ReadMatrix(std::string_view, const DataSet&, DoubleMatrix2D&, const Window2D*);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
