/*
 * Derives conversions from one question: how large a unit is on the converter's scale. The slope
 * between two units is the ratio of their sizes, and a subclass brings its own scale by overriding
 * SizeOf. A unit without a size is refused before any division, apart from the base unit, which
 * needs no scale to convert into itself.
 */
#include "host-interfaces/units/UnitConverter.h"

#include <cmath>
#include <utility>

namespace Vosk::Dodivizod::Analysis {

UnitConverter::UnitConverter(UnitCategory category, Unit unit, std::vector<double> parameters)
    : category_(category), unit_(std::move(unit)), parameters_(std::move(parameters)) {}

UnitConverter::~UnitConverter() = default;

std::unique_ptr<UnitConverter> UnitConverter::Clone() const {
    // The copy constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<UnitConverter>(new UnitConverter(*this));
}

double UnitConverter::GetParameter(int index) const {
    return index >= 0 && index < GetParameterCount() ? parameters_[static_cast<std::size_t>(index)] : 0.0;
}

void UnitConverter::SetParameter(int index, double value) {
    if (index >= 0 && index < GetParameterCount()) parameters_[static_cast<std::size_t>(index)] = value;
}

double UnitConverter::GetSlopeToBaseUnit(const Unit& unit) const {
    // Comes first because the base unit itself may have size 0, as pixels do while the resolution
    // is unknown, and would otherwise get slope 0.
    if (unit == unit_) return 1.0;
    // With millimetres as the base unit, a metre gives 1e9 / 1e6 = 1000.
    return Relates(unit) ? SizeOf(unit) / SizeOf(unit_) : 0.0;
}

double UnitConverter::GetSlopeFromBaseUnit(const Unit& unit) const {
    const double slope = GetSlopeToBaseUnit(unit);
    return slope != 0.0 ? 1.0 / slope : 0.0;
}

std::optional<Unit> UnitConverter::FindCommonUnit(const UnitConverter& other) const {
    const bool sameUnit = category_ == other.category_ && unit_ == other.unit_;
    if (sameUnit && parameters_ == other.parameters_) return unit_;

    // Waves, fringes and pixels mean different lengths under different parameters, so lengths pass through
    // a metric unit: where possible one of the two base units, which saves a rounding.
    for (const Unit& unit : {unit_, other.unit_, Unit(Unit::Meters), Unit(Unit::Counts)}) {
        const bool absolute = NanometersIn(unit) > 0.0 || unit == Unit::Counts;
        if (absolute && Relates(unit) && other.Relates(unit)) return unit;
    }
    // Reached, for example, by two pixel converters of which one has no resolution: no metric unit
    // links them, so values pass in pixels unchanged.
    return sameUnit ? std::optional(unit_) : std::nullopt;
}

bool UnitConverter::IsSameAs(const UnitConverter& other) const {
    return category_ == other.category_ && unit_ == other.unit_ && parameters_ == other.parameters_ &&
           GetSlopeToBaseUnit(unit_) == other.GetSlopeToBaseUnit(unit_);
}

double UnitConverter::SizeOf(const Unit& unit) const {
    const bool counting = category_ == FixedUnitCat || category_ == CountsCat || category_ == NoUnitsCat;
    return counting && (unit == Unit::Counts || unit == Unit::NoUnits) ? 1.0 : 0.0;
}

double UnitConverter::NanometersIn(const Unit& unit) {
    switch (unit.GetValue()) {
        case Unit::Meters: return 1e9;
        case Unit::MilliMeters: return 1e6;
        case Unit::MicroMeters: return 1e3;
        case Unit::NanoMeters: return 1.0;
        default: return 0.0;
    }
}

bool UnitConverter::Relates(const Unit& unit) const {
    const double size = SizeOf(unit);
    const double baseSize = SizeOf(unit_);
    // The ratio must be a normal number, so that neither the slope nor its reciprocal becomes 0 or
    // infinite.
    return size > 0.0 && baseSize > 0.0 && std::isnormal(size / baseSize);
}

}  // namespace Vosk::Dodivizod::Analysis
