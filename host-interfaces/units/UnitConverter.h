#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host-interfaces/units/Unit.h"

namespace Vosk::Dodivizod::Analysis {

/// Says in which unit some values are held (the base unit) and how that relates to other units, by way of
/// parameters such as a wavelength. A `UnitManager` owns it. Its const operations may run on any thread.
///
/// Used by itself it is the plain converter of one fixed unit; the kinds are in Converters.h.
class UnitConverter {
public:
    enum UnitCategory : int {
        NotSetCat = -1,
        FixedUnitCat,
        LinearCat,
        HeightCat,
        LateralCat,
        CountsCat,
        PercentCat,
        AngleCat,
        VolumeCat,
        MotorPositionCat,
        MotorVelocityCat,
        MotorAccelerationCat,
        FrequencyCat,
        TimeCat,
        LateralFrequencyCat,
        PowerDensityCat,
        MotorJerkCat,
        TemperatureCat,
        AreaCat,
        PressureCat,
        SlopeCat,
        AngularFrequencyCat,
        ArrayIndexCat,
        NoUnitsCat,
        PowerDensity2DCat,
        VelocityCat,
        AngularVelocityCat,
        AccelerationCat,
        AngularAccelerationCat,
        JerkCat,
        AngularJerkCat,
    };

    explicit UnitConverter(Unit unit) : UnitConverter(FixedUnitCat, std::move(unit)) {}
    virtual ~UnitConverter();

    /// A new converter that the caller owns, never null. For a category or unit that this library cannot
    /// convert, it keeps the parameters that it is given, in order, and converts to nothing else. No kind
    /// here has a sub-category or sub-unit.
    static UnitConverter* MakeUnitConverter(int category, const Unit& unit, int subCategory = NotSetCat,
                                            const Unit& subUnit = {});
    virtual std::unique_ptr<UnitConverter> Clone() const;

    UnitCategory GetCategory() const { return category_; }
    /// The base unit.
    const Unit& GetUnit() const { return unit_; }

    int GetParameterCount() const { return static_cast<int>(parameters_.size()); }
    /// 0 for an index out of range.
    double GetParameter(int index) const;
    /// Does nothing for an index out of range.
    virtual void SetParameter(int index, double value);

    /// The base unit is always valid; another is when every parameter that relates the two is.
    bool IsUnitValid(const Unit& unit) const { return unit == unit_ || Relates(unit); }
    /// How many base units one `unit` is; 0 when it is not valid.
    virtual double GetSlopeToBaseUnit(const Unit& unit) const;
    /// The reciprocal of `GetSlopeToBaseUnit`; 0 when the unit is not valid.
    double GetSlopeFromBaseUnit(const Unit& unit) const;
    /// A unit through which values pass between the two converters, if there is one.
    std::optional<Unit> FindCommonUnit(const UnitConverter& other) const;
    /// Whether a value means the same under both.
    bool IsSameAs(const UnitConverter& other) const;

protected:
    UnitConverter(UnitCategory category, Unit unit, std::vector<double> parameters = {});
    UnitConverter(const UnitConverter&) = default;
    UnitConverter& operator=(const UnitConverter&) = default;

    /// The size of `unit` on a scale that is common to this converter's units; 0 when it has none there.
    virtual double SizeOf(const Unit& unit) const;
    /// The scale for lengths. Nanometres keep every ratio between two metric units as exact as it can be.
    static double NanometersIn(const Unit& unit);

    void AppendParameter(double value) { parameters_.push_back(value); }

private:
    bool Relates(const Unit& unit) const;

    UnitCategory category_;
    Unit unit_;
    std::vector<double> parameters_;
};

}  // namespace Vosk::Dodivizod::Analysis
