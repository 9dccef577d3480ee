/*
 * Gives the length converters their scales, and makes the converter that suits a category number.
 * A length kind answers the size of a unit in nanometres, and the base class divides two such
 * sizes to get a slope, so size 0 marks a unit that cannot be converted. Parameters are read at
 * each call, so a changed wavelength takes effect at once.
 */
#include "host-interfaces/units/Converters.h"

namespace Vosk::Dodivizod::Analysis {
namespace {

/// Stands for a category or unit that a file names and this library cannot convert.
class OpaqueConverter : public UnitConverter {
public:
    OpaqueConverter(UnitCategory category, Unit unit) : UnitConverter(category, std::move(unit)) {}

    std::unique_ptr<UnitConverter> Clone() const override { return std::make_unique<OpaqueConverter>(*this); }

    // Grows by one when the index is just past the end, so parameters set in the order 0, 1, 2 are
    // all kept; an index further out is ignored.
    void SetParameter(int index, double value) override {
        if (index == GetParameterCount()) return AppendParameter(value);
        UnitConverter::SetParameter(index, value);
    }
};

}  // namespace

// Each extern declaration in the header needs its line here, or users of that converter may fail
// to link.
template class SingleUnitConverter<UnitConverter::CountsCat, Unit::Counts>;
template class SingleUnitConverter<UnitConverter::NoUnitsCat, Unit::NoUnits>;
template class SingleUnitConverter<UnitConverter::PercentCat, Unit::Percent>;
template class SingleUnitConverter<UnitConverter::AngleCat, Unit::Degrees>;

UnitConverter* UnitConverter::MakeUnitConverter(int category, const Unit& unit, int /*subCategory*/,
                                                const Unit& /*subUnit*/) {
    if (unit.GetValue() != Unit::Foreign) {
        switch (category) {
            case LinearCat: return new LinearConverter(unit);
            case HeightCat: return new HeightConverter(unit);
            // The resolution is unknown at first; pixels relate to metric units once parameter 0
            // is set above 0.
            case LateralCat: return new LateralConverter(0.0, unit);
            case CountsCat: return new CountsConverter(unit);
            case PercentCat: return new PercentConverter(unit);
            case AngleCat: return new AngleConverter(unit);
            case NoUnitsCat: return new NoUnitsConverter(unit);
            default: break;
        }
    }
    return new OpaqueConverter(static_cast<UnitCategory>(category), unit);
}

std::unique_ptr<UnitConverter> LinearConverter::Clone() const { return std::make_unique<LinearConverter>(*this); }

double LinearConverter::SizeOf(const Unit& unit) const { return NanometersIn(unit); }

std::unique_ptr<UnitConverter> HeightConverter::Clone() const { return std::make_unique<HeightConverter>(*this); }

double HeightConverter::SizeOf(const Unit& unit) const {
    const double wave = GetWaveLength() * NanometersIn(Unit::Meters);
    if (unit == Unit::Waves) return wave;
    if (unit != Unit::Fringes) return NanometersIn(unit);
    // Each factor is tested by itself, since two negative ones would give a positive product. With
    // a wavelength of 600 nm and factors 0.5 and 1, a fringe is 300 nm.
    const bool valid = GetIntfScaleFactor() > 0.0 && GetObliquityFactor() > 0.0;
    return valid ? wave * GetIntfScaleFactor() * GetObliquityFactor() : 0.0;
}

std::unique_ptr<UnitConverter> LateralConverter::Clone() const { return std::make_unique<LateralConverter>(*this); }

double LateralConverter::SizeOf(const Unit& unit) const {
    return unit == Unit::Pixels ? GetLateralRes() * NanometersIn(Unit::Meters) : NanometersIn(unit);
}

}  // namespace Vosk::Dodivizod::Analysis
