#pragma once

#include <memory>
#include <utility>

#include "host-interfaces/Status.h"
#include "host-interfaces/units/UnitManager.h"

namespace Vosk::Dodivizod::Analysis {

/// A number with its unit. A value type; the number is held in its converter's base unit.
class UnitNumber {
public:
    UnitNumber() : UnitNumber(0.0) {}
    /// With a no-units converter.
    explicit UnitNumber(double value);
    UnitNumber(double value, UnitManager manager) : value_(value), manager_(std::move(manager)) {}
    /// Takes `converter` over.
    UnitNumber(double value, UnitConverter* converter) : value_(value), manager_(converter) {}
    UnitNumber(double value, std::unique_ptr<UnitConverter> converter)
        : value_(value), manager_(std::move(converter)) {}

    /// In the base unit.
    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }

    /// In `unit`. When that is not valid the status becomes `UnsuitableConverter`, the getter answers 0 and
    /// the setter changes nothing. The getter sets the status too, so threads must not share it.
    double GetValue(const Unit& unit) const;
    void SetValue(double value, const Unit& unit);
    /// The outcome of the last of those two.
    const Status& GetStatus() const { return status_; }

    UnitManager& GetUnitManager() { return manager_; }
    const UnitManager& GetUnitManager() const { return manager_; }
    /// Takes a copy of `manager`'s converter; the number stays as it is.
    void SetConverter(const UnitManager& manager) { manager_ = manager; }

private:
    bool Accepts(const Unit& unit) const;

    double value_;
    UnitManager manager_;
    mutable Status status_;
};

}  // namespace Vosk::Dodivizod::Analysis
