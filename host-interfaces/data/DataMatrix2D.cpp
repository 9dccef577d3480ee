/*
 * Keeps the inherited view of a matrix in step with the memory it owns. Sizing and moving both end
 * in `View`, which points the base at the present block; copying sizes a new matrix first and then
 * fills it. Copy assignment and move construction both hand over to move assignment, so the
 * transfer is written once. The arithmetic runs over the values in place and returns each result
 * to the value type through `ToValue`.
 */
#include "host-interfaces/data/DataMatrix2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "host-interfaces/units/Converters.h"

namespace Vosk::Dodivizod::Analysis {
namespace {

template <class T>
constexpr T noDataValue = std::numeric_limits<T>::max();
template <>
constexpr std::int32_t noDataValue<std::int32_t> = 0x7FFFFFF8;

template <class T>
T ToValue(double result) {
    if constexpr (std::is_integral_v<T>) {
        // NaN, as from 0 times infinity, would pass through the clamp, and its conversion to an
        // integer is undefined.
        if (std::isnan(result)) return noDataValue<T>;
        // The clamp comes before the cast because an out-of-range conversion is undefined too. Its
        // upper end lies one below the no-data mark, so a large result stays valid: 3e9 becomes
        // 0x7FFFFFF7.
        return static_cast<T>(std::clamp<double>(result, std::numeric_limits<T>::min(), noDataValue<T> - 1));
    } else {
        // A double is not clamped: one that overflows to positive infinity, or becomes NaN, counts
        // as no-data from then on.
        return result;
    }
}

}  // namespace

template <class T>
DataMatrix2D<T>::DataMatrix2D() : DataWindow2D<T>({}, nullptr, 0, noDataValue<T>) {
    GetXUnitManager().SetConverter(std::make_unique<LateralConverter>());
    GetYUnitManager().SetConverter(std::make_unique<LateralConverter>());
    using ZConverter = std::conditional_t<std::is_integral_v<T>, CountsConverter, HeightConverter>;
    GetZUnitManager().SetConverter(std::make_unique<ZConverter>());
}

template <class T>
DataMatrix2D<T>::DataMatrix2D(const Window2D& window) : DataMatrix2D() {
    Resize(window);
}

template <class T>
DataMatrix2D<T>::DataMatrix2D(const DataMatrix2D& other)
    : DataWindow2D<T>({}, nullptr, 0, noDataValue<T>), AxisUnits(other) {
    if (Resize(other).IsSuccess()) std::ranges::copy(other.Values(), Values().begin());
}

template <class T>
DataMatrix2D<T>& DataMatrix2D<T>::operator=(const DataMatrix2D& other) {
    // When the copy cannot get its memory, this matrix takes over the empty result and its failed
    // status, and its former values are gone.
    if (this != &other) *this = DataMatrix2D(other);
    return *this;
}

template <class T>
DataMatrix2D<T>::DataMatrix2D(DataMatrix2D&& other) noexcept : DataWindow2D<T>({}, nullptr, 0, noDataValue<T>) {
    *this = std::move(other);
}

template <class T>
DataMatrix2D<T>& DataMatrix2D<T>::operator=(DataMatrix2D&& other) noexcept {
    if (this == &other) return *this;
    memory_ = std::move(other.memory_);
    status_ = std::move(other.status_);
    // `View` reads the pointer from `memory_`, so the block must have moved already; `other` must
    // still have its window here, which the next line clears.
    View(other);
    other.View({});
    AxisUnits::operator=(std::move(other));
    return *this;
}

template <class T>
Status DataMatrix2D<T>::Resize(const Window2D& window) {
    status_ = memory_.Allocate(window, 1, sizeof(T));
    if (status_.IsSuccess()) View(window);
    return status_;
}

template <class T>
void DataMatrix2D<T>::TimesEquals(double factor) {
    for (T& value : Values()) {
        if (this->IsDataValid(value)) value = ToValue<T>(value * factor);
    }
}

template <class T>
void DataMatrix2D<T>::PlusEquals(double offset) {
    for (T& value : Values()) {
        if (this->IsDataValid(value)) value = ToValue<T>(value + offset);
    }
}

template <class T>
void DataMatrix2D<T>::View(const Window2D& window) {
    // A stride equal to the width leaves no gaps between rows, which `Values` relies on to span
    // all cells at once.
    DataWindow2D<T>::operator=({window, memory_.template As<T>(), window.Width(), noDataValue<T>});
}

template class DataMatrix2D<std::int32_t>;
template class DataMatrix2D<double>;

}  // namespace Vosk::Dodivizod::Analysis
