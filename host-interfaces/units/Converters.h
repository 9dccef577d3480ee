#pragma once

#include <memory>
#include <utility>

#include "host-interfaces/units/UnitConverter.h"

namespace Vosk::Dodivizod::Analysis {

/// Lengths in metric units.
class LinearConverter : public UnitConverter {
public:
    explicit LinearConverter(Unit unit = Unit::Meters) : UnitConverter(LinearCat, std::move(unit)) {}
    std::unique_ptr<UnitConverter> Clone() const override;

protected:
    double SizeOf(const Unit& unit) const override;
};

/// Heights in metric units, waves or fringes. One wave is the wavelength; one fringe is wavelength × scale
/// factor × obliquity. Those three are the parameters, in that order, and are valid when above 0.
class HeightConverter : public UnitConverter {
public:
    static constexpr double InvalidWaveLength = 0.0;
    static constexpr double InvalidIntfScaleFactor = 0.0;
    static constexpr double InvalidObliquityFactor = 0.0;

    /// `wavelength` is in metres.
    explicit HeightConverter(Unit unit = Unit::Meters, double wavelength = InvalidWaveLength,
                             double intfScaleFactor = 0.5, double obliquityFactor = 1.0)
        : UnitConverter(HeightCat, std::move(unit), {wavelength, intfScaleFactor, obliquityFactor}) {}
    std::unique_ptr<UnitConverter> Clone() const override;

    double GetWaveLength() const { return GetParameter(0); }
    double GetIntfScaleFactor() const { return GetParameter(1); }
    double GetObliquityFactor() const { return GetParameter(2); }
    void SetWaveLength(double meters) { SetParameter(0, meters); }
    void SetIntfScaleFactor(double factor) { SetParameter(1, factor); }
    void SetObliquityFactor(double factor) { SetParameter(2, factor); }

protected:
    double SizeOf(const Unit& unit) const override;
};

/// Positions across the image, in pixels or metric units. The parameter is metres per pixel; 0 or less
/// means that it is unknown.
class LateralConverter : public UnitConverter {
public:
    explicit LateralConverter(double resolution = 0.0, Unit unit = Unit::Pixels)
        : UnitConverter(LateralCat, std::move(unit), {resolution}) {}
    std::unique_ptr<UnitConverter> Clone() const override;

    double GetLateralRes() const { return GetParameter(0); }
    bool IsLateralResValid() const { return GetLateralRes() > 0.0; }

protected:
    double SizeOf(const Unit& unit) const override;
};

/// A kind without parameters and with one unit of its own.
template <UnitConverter::UnitCategory Category, Unit::Value OwnUnit>
class SingleUnitConverter : public UnitConverter {
public:
    explicit SingleUnitConverter(Unit unit = OwnUnit) : UnitConverter(Category, std::move(unit)) {}
    std::unique_ptr<UnitConverter> Clone() const override { return std::make_unique<SingleUnitConverter>(*this); }
};

/// Counts and plain numbers convert into each other one to one.
using CountsConverter = SingleUnitConverter<UnitConverter::CountsCat, Unit::Counts>;
using NoUnitsConverter = SingleUnitConverter<UnitConverter::NoUnitsCat, Unit::NoUnits>;
using PercentConverter = SingleUnitConverter<UnitConverter::PercentCat, Unit::Percent>;
using AngleConverter = SingleUnitConverter<UnitConverter::AngleCat, Unit::Degrees>;

// Their code lies in this library, so that a converter which a module made outlives the module.
extern template class SingleUnitConverter<UnitConverter::CountsCat, Unit::Counts>;
extern template class SingleUnitConverter<UnitConverter::NoUnitsCat, Unit::NoUnits>;
extern template class SingleUnitConverter<UnitConverter::PercentCat, Unit::Percent>;
extern template class SingleUnitConverter<UnitConverter::AngleCat, Unit::Degrees>;

}  // namespace Vosk::Dodivizod::Analysis
