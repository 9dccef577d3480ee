/*
 * Forwards questions about units to the owned converter and answers them itself when there is
 * none, so callers need no null check.
 */
#include "host-interfaces/units/UnitManager.h"

namespace Vosk::Dodivizod::Analysis {

UnitManager::UnitManager(const UnitManager& other)
    : converter_(other.converter_ ? other.converter_->Clone() : nullptr) {}

UnitManager& UnitManager::operator=(const UnitManager& other) {
    // The copy is complete before the move replaces the old converter, so a Clone that throws
    // leaves this manager as it was.
    if (this != &other) *this = UnitManager(other);
    return *this;
}

void UnitManager::SetConverter(UnitConverter* converter) {
    // Resetting to the pointer already held would delete the converter and leave the manager
    // pointing at it.
    if (converter != converter_.get()) converter_.reset(converter);
}

UnitConverter::UnitCategory UnitManager::GetType() const {
    return converter_ ? converter_->GetCategory() : UnitConverter::NotSetCat;
}

bool UnitManager::IsUnitValid(const Unit& unit) const { return converter_ && converter_->IsUnitValid(unit); }

double UnitManager::GetSlopeToBaseUnit(const Unit& unit) const {
    return converter_ ? converter_->GetSlopeToBaseUnit(unit) : 0.0;
}

double UnitManager::GetSlopeFromBaseUnit(const Unit& unit) const {
    return converter_ ? converter_->GetSlopeFromBaseUnit(unit) : 0.0;
}

double UnitManager::ConvertFromBaseUnit(double value, const Unit& unit) const {
    // With metres as the base unit, 2 expressed in millimetres is 2 × 1000 = 2000.
    return value * GetSlopeFromBaseUnit(unit);
}

UnitManager::ConversionRequirement UnitManager::ConversionNeeded(const UnitConverter& other) const {
    if (!converter_ || !converter_->FindCommonUnit(other)) return NotConvertible;
    return converter_->IsSameAs(other) ? Same : Convertible;
}

Unit UnitManager::GetCommonUnits(const UnitConverter& other) const {
    return converter_ ? converter_->FindCommonUnit(other).value_or(Unit::Foreign) : Unit::Foreign;
}

}  // namespace Vosk::Dodivizod::Analysis
