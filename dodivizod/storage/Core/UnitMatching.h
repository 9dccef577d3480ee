#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string_view>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage {

/// The converters under which an item's three axes are stored.
struct StoredUnits {
    const UnitConverter& x;
    const UnitConverter& y;
    const UnitConverter& z;
};

/// Throws `std::invalid_argument` when there is none: the one exception that reaches the host.
const UnitConverter& RequireConverter(const UnitManager& manager);
void RequireConverters(const AxisUnits& units);
/// Fails with `UnsuitableConverter` unless both of a matrix's axes are lateral. The message names the axis and
/// `item`, if one is given.
void RequireLateralAxes(const AxisUnits& units, std::string_view item = {});

/// Prepares a matrix for a read: gives its converters the stored parameters and answers the Z scale. When an
/// axis does not fit, it fails with `UnsuitableConverter` and leaves all three converters as they were.
double MatchUnitConverters(AxisUnits& matrix, const StoredUnits& stored);

/// Whether a read into `matrix` is to give the stored numbers as they are: its values have no units.
bool WantsStoredNumbers(const AxisUnits& matrix);

/// The factor from values held under `source` to `stored`, for a write; values without units are stored as
/// they are. Fails with `UnsuitableConverter`.
double GetWriteScale(const UnitManager& source, const UnitConverter& stored);

/// `number` in `unit`, or a failure with `UnsuitableConverter`. The number's own status is left alone.
double ValueIn(const UnitNumber& number, const Unit& unit);

/// Whether `number` has a unit. One without, or without a converter at all, is a plain number.
bool HasUnit(const UnitNumber& number);

/// `number` in `unit` for a header field that holds its numbers in `unit`. A number without a unit is taken as it
/// is, as a write stores values without units as they are. Fails with `UnsuitableConverter` as `ValueIn` does.
double NumberIn(const UnitNumber& number, const Unit& unit);

/// The host's mark of a point without data: the largest finite double. No value with data may have it, or it would
/// read as a hole.
inline constexpr double noDataMark = std::numeric_limits<double>::max();

/// Whether `project` of each of `values` is a finite number. A product with zero stays zero for those alone. Sixteen
/// sums of them let the compiler use vectors without waiting for one sum to finish before the next, so that this
/// costs little inside a read's or a write's loop over values that are still in the cache.
///
/// A read or a write of heights gives its values with data through `HeightOrInfinity` first, so that one with no place
/// in a matrix fails here too; the host's no-data mark passes, since only points without data hold it.
template <class Project = std::identity>
bool AllFinite(std::span<const double> values, Project project = {}) {
    constexpr std::size_t lanes = 16;
    double sums[lanes] = {};
    std::size_t i = 0;
    for (; i + lanes <= values.size(); i += lanes) {
        for (std::size_t lane = 0; lane < lanes; ++lane) sums[lane] += project(values[i + lane]) * 0.0;
    }
    double total = 0.0;
    for (; i < values.size(); ++i) total += project(values[i]) * 0.0;
    for (const double sum : sums) total += sum;
    return total == 0.0;
}

/// Whether each value of `window` is a finite number, as above.
bool AllFinite(const DataWindow2D<double>& window);

/// `value` if it is a height with data, a finite number below the host's no-data mark; else +inf, which `AllFinite`
/// refuses. So a value with data that overflows on its way into a matrix (1e300 times 1e10) is refused instead of
/// being held as the no-data mark, or as a NaN, and read as a point without data.
constexpr double HeightOrInfinity(double value) {
    return value < noDataMark ? value : std::numeric_limits<double>::infinity();
}

/// Whether values that overflow in the unit of `requested` overflow already in one that the file's own scales give:
/// the stored unit, or metres when it relates to them. `overflowsIn` answers for the factor from such a unit to
/// the requested one, and passes when there is none.
bool OverflowsInFileUnits(const UnitConverter& stored, const UnitConverter& requested,
                          const std::function<bool(double toRequested)>& overflowsIn);

/// Fails for a read of `item` that gave a value that is no finite number. When the file's own scale already gives
/// it (`byFile`), the file is damaged: `ReadFailed`. Otherwise the file is sound and only `requested`'s unit cannot
/// hold the value: `UnsuitableConverter`, since the same read in another unit succeeds.
[[noreturn]] void RefuseInfiniteValue(std::string_view item, bool byFile, const UnitConverter& requested);

/// Makes `resolution` the unknown one: -1 with a linear converter.
void SetUnknownResolution(UnitNumber& resolution);

}  // namespace Vosk::Dodivizod::Storage
