#pragma once

#include <memory>
#include <utility>

#include "host-interfaces/units/UnitConverter.h"

namespace Vosk::Dodivizod::Analysis {

/// Owns the converter of one axis or number. Copies are deep. Without a converter no unit is valid and every
/// slope is 0.
class UnitManager {
public:
    enum ConversionRequirement : int { Same = 0, NotConvertible = 1, Convertible = 2 };

    UnitManager() = default;
    /// Takes `converter` over.
    explicit UnitManager(UnitConverter* converter) : converter_(converter) {}
    explicit UnitManager(std::unique_ptr<UnitConverter> converter) : converter_(std::move(converter)) {}
    UnitManager(const UnitManager& other);
    UnitManager& operator=(const UnitManager& other);
    UnitManager(UnitManager&&) noexcept = default;
    UnitManager& operator=(UnitManager&&) noexcept = default;
    ~UnitManager() = default;

    /// Takes `converter` over in place of the present one, which it may also be.
    void SetConverter(UnitConverter* converter);
    void SetConverter(std::unique_ptr<UnitConverter> converter) { SetConverter(converter.release()); }
    /// Null when there is none.
    UnitConverter* GetConverter() { return converter_.get(); }
    const UnitConverter* GetConverter() const { return converter_.get(); }

    /// The converter's category; `NotSetCat` when there is none.
    UnitConverter::UnitCategory GetType() const;
    bool IsUnitValid(const Unit& unit) const;
    double GetSlopeToBaseUnit(const Unit& unit) const;
    double GetSlopeFromBaseUnit(const Unit& unit) const;
    /// `value`, held in the base unit, expressed in `unit`; 0 when that is not valid.
    double ConvertFromBaseUnit(double value, const Unit& unit) const;

    /// Whether values held under `other` can be expressed under this manager.
    ConversionRequirement ConversionNeeded(const UnitConverter& other) const;
    /// The unit through which they pass; meaningless when they are not convertible.
    Unit GetCommonUnits(const UnitConverter& other) const;

private:
    std::unique_ptr<UnitConverter> converter_;
};

}  // namespace Vosk::Dodivizod::Analysis
