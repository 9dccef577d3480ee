#pragma once

#include <cstdint>
#include <span>

#include "host-interfaces/Status.h"
#include "host-interfaces/data/CellMemory.h"
#include "host-interfaces/data/DataWindow2D.h"
#include "host-interfaces/units/UnitManager.h"

namespace Vosk::Dodivizod::Analysis {

/// The units of a matrix: X along a row, Y along a column, Z of the values.
class AxisUnits {
public:
    UnitManager& GetXUnitManager() { return x_; }
    UnitManager& GetYUnitManager() { return y_; }
    UnitManager& GetZUnitManager() { return z_; }
    const UnitManager& GetXUnitManager() const { return x_; }
    const UnitManager& GetYUnitManager() const { return y_; }
    const UnitManager& GetZUnitManager() const { return z_; }

private:
    UnitManager x_;
    UnitManager y_;
    UnitManager z_;
};

/// A data window that owns its values, row after row without gaps, and knows their units. A value type.
///
/// X and Y start as pixels of unknown size. Doubles start as heights in metres, with the largest double for
/// no data; integers as counts, with 0x7FFFFFF8 and above for no data. A size that cannot be had, by a
/// constructor or a copy too, shows in `GetStatus`.
template <class T>
class DataMatrix2D : public DataWindow2D<T>, public AxisUnits {
public:
    DataMatrix2D();
    explicit DataMatrix2D(const Window2D& window);
    DataMatrix2D(int rowStart, int columnStart, int width, int height)
        : DataMatrix2D(Window2D(rowStart, columnStart, width, height)) {}
    DataMatrix2D(const DataMatrix2D& other);
    DataMatrix2D& operator=(const DataMatrix2D& other);
    /// Leaves `other` empty and without converters.
    DataMatrix2D(DataMatrix2D&& other) noexcept;
    DataMatrix2D& operator=(DataMatrix2D&& other) noexcept;
    ~DataMatrix2D() = default;

    /// Makes every value 0 and keeps the units. After a failure the matrix is as it was.
    Status Resize(const Window2D& window);
    Status Resize(int rowStart, int columnStart, int width, int height) {
        return Resize(Window2D(rowStart, columnStart, width, height));
    }
    /// The outcome of the last sizing.
    const Status& GetStatus() const { return status_; }

    /// The matrix as a plain data window, valid while the matrix is.
    DataWindow2D<T>& GetInternalWin() { return *this; }
    const DataWindow2D<T>& GetInternalWin() const { return *this; }

    std::span<T> Values() { return {(*this)[0], this->CellCount()}; }
    std::span<const T> Values() const { return {(*this)[0], this->CellCount()}; }

    /// Both pass over no-data. An integer result is cut toward zero and kept within the valid values.
    void TimesEquals(double factor);
    void PlusEquals(double offset);

private:
    void View(const Window2D& window);

    CellMemory memory_;
    Status status_;
};

extern template class DataMatrix2D<std::int32_t>;
extern template class DataMatrix2D<double>;

using IntMatrix2D = DataMatrix2D<std::int32_t>;
using DoubleMatrix2D = DataMatrix2D<double>;

/// Every window that has units is a matrix here.
using IntWindow2D = IntMatrix2D;
using DoubleWindow2D = DoubleMatrix2D;

}  // namespace Vosk::Dodivizod::Analysis
