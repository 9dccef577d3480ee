/*
 * Converts a number on its way in and out, asking the converter first and recording the answer as
 * the status.
 */
#include "host-interfaces/units/UnitNumber.h"

#include "host-interfaces/units/Converters.h"

namespace Vosk::Dodivizod::Analysis {

UnitNumber::UnitNumber(double value) : UnitNumber(value, std::make_unique<NoUnitsConverter>()) {}

double UnitNumber::GetValue(const Unit& unit) const {
    // Accepts must run first, as the slope is 0 for a refused unit. Dividing by the slope saves
    // the rounding of a reciprocal.
    return Accepts(unit) ? value_ / manager_.GetSlopeToBaseUnit(unit) : 0.0;
}

void UnitNumber::SetValue(double value, const Unit& unit) {
    if (Accepts(unit)) value_ = value * manager_.GetSlopeToBaseUnit(unit);
}

bool UnitNumber::Accepts(const Unit& unit) const {
    // Success replaces an earlier error.
    status_ = manager_.IsUnitValid(unit)
                  ? Status()
                  : Status::Error(StatusCode::UnsuitableConverter,
                                  "The number cannot be expressed in " + Unit::GetUnitDescription(unit));
    return status_.IsSuccess();
}

}  // namespace Vosk::Dodivizod::Analysis
