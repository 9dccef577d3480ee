#include "dodivizod/storage/Core/UnitMatching.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {
namespace {

void AdoptParameters(UnitConverter& requested, const UnitConverter& stored) {
    if (requested.GetCategory() != stored.GetCategory()) return;
    for (int i = 0; i < stored.GetParameterCount(); ++i) requested.SetParameter(i, stored.GetParameter(i));
}

/// 0 when the two have no unit in common.
double Slope(const UnitConverter& from, const UnitConverter& to) {
    const std::optional<Unit> common = to.FindCommonUnit(from);
    return common ? to.GetSlopeToBaseUnit(*common) / from.GetSlopeToBaseUnit(*common) : 0.0;
}

/// The factor from values stored under `stored` to the unit of `requested`; 0 when there is none. A requested
/// converter of the same category first takes the stored parameters, and one without units takes any value
/// as it is.
double GetAxisScale(UnitManager& requested, const UnitConverter& stored) {
    UnitConverter* const converter = requested.GetConverter();
    if (converter == nullptr) return 0.0;
    AdoptParameters(*converter, stored);
    const double scale = Slope(stored, *converter);
    return scale == 0.0 && requested.GetType() == UnitConverter::NoUnitsCat ? 1.0 : scale;
}

}  // namespace

bool WantsStoredNumbers(const AxisUnits& matrix) {
    return matrix.GetZUnitManager().GetType() == UnitConverter::NoUnitsCat;
}

const UnitConverter& RequireConverter(const UnitManager& manager) {
    const UnitConverter* const converter = manager.GetConverter();
    if (converter == nullptr) throw std::invalid_argument("The unit manager does not have a unit converter");
    return *converter;
}

void RequireConverters(const AxisUnits& units) {
    RequireConverter(units.GetXUnitManager());
    RequireConverter(units.GetYUnitManager());
    RequireConverter(units.GetZUnitManager());
}

void RequireLateralAxes(const AxisUnits& units, std::string_view item) {
    const auto require = [&](const UnitManager& manager, const char* axis) {
        if (manager.GetType() == UnitConverter::LateralCat) return;
        throw Failure(StatusCode::UnsuitableConverter,
                      item.empty()
                          ? std::string()
                          : std::string(item) + "'s " + axis + " unit converter must be a Lateral unit converter");
    };
    require(units.GetXUnitManager(), "X");
    require(units.GetYUnitManager(), "Y");
}

double MatchUnitConverters(AxisUnits& matrix, const StoredUnits& stored) {
    RequireConverters(matrix);
    const auto trial = [](UnitManager copy, const UnitConverter& storedAxis, const char* message) {
        const double scale = GetAxisScale(copy, storedAxis);
        if (scale == 0.0) throw Failure(StatusCode::UnsuitableConverter, message);
        return scale;
    };
    trial(matrix.GetXUnitManager(), stored.x, "X unit converter");
    trial(matrix.GetYUnitManager(), stored.y, "Y unit converter");
    const double scale = trial(matrix.GetZUnitManager(), stored.z, "Z unit converter");

    AdoptParameters(*matrix.GetXUnitManager().GetConverter(), stored.x);
    AdoptParameters(*matrix.GetYUnitManager().GetConverter(), stored.y);
    AdoptParameters(*matrix.GetZUnitManager().GetConverter(), stored.z);
    return scale;
}

double GetWriteScale(const UnitManager& source, const UnitConverter& stored) {
    const UnitConverter* const converter = source.GetConverter();
    const double scale = converter != nullptr ? Slope(*converter, stored) : 0.0;
    if (scale != 0.0) return scale;
    if (source.GetType() != UnitConverter::NoUnitsCat) throw Failure(StatusCode::UnsuitableConverter);
    return 1.0;
}

double ValueIn(const UnitNumber& number, const Unit& unit) {
    const UnitNumber copy(number.GetValue(), number.GetUnitManager());
    const double value = copy.GetValue(unit);
    // The module's own refusal, so it is printed as every one is; the copy's status is the host's and printed nowhere.
    if (copy.GetStatus().IsFailure()) throw Failure(StatusCode::UnsuitableConverter, copy.GetStatus().GetMessage());
    return value;
}

bool HasUnit(const UnitNumber& number) {
    const UnitConverter::UnitCategory category = number.GetUnitManager().GetType();
    return category != UnitConverter::NoUnitsCat && category != UnitConverter::NotSetCat;
}

double NumberIn(const UnitNumber& number, const Unit& unit) {
    return HasUnit(number) ? ValueIn(number, unit) : number.GetValue();
}

bool AllFinite(const DataWindow2D<double>& window) {
    for (int row = 0; row < window.Height(); ++row) {
        if (!AllFinite(window.Row(row))) return false;
    }
    return true;
}

bool OverflowsInFileUnits(const UnitConverter& stored, const UnitConverter& requested,
                          const std::function<bool(double toRequested)>& overflowsIn) {
    const auto overflowsInUnit = [&](const Unit& unit) {
        const double toRequested = requested.GetSlopeToBaseUnit(unit);
        return !std::isnormal(toRequested) || overflowsIn(toRequested);
    };
    return overflowsInUnit(stored.GetUnit()) || (stored.IsUnitValid(Unit::Meters) && overflowsInUnit(Unit::Meters));
}

void RefuseInfiniteValue(std::string_view item, bool byFile, const UnitConverter& requested) {
    const std::string value = "A value of " + std::string(item);
    if (byFile) throw Failure(StatusCode::ReadFailed, value + " is no finite number under the file's own scale");
    throw Failure(StatusCode::UnsuitableConverter,
                  value + " is too large to be given in " + Unit::GetUnitDescription(requested.GetUnit()));
}

void SetUnknownResolution(UnitNumber& resolution) {
    UnitManager& manager = resolution.GetUnitManager();
    if (manager.GetType() != UnitConverter::LinearCat) manager.SetConverter(std::make_unique<LinearConverter>());
    resolution.SetValue(-1.0);
}

}  // namespace Vosk::Dodivizod::Storage
