#include "dodivizod/storage/Core/UnitConverterRecord.h"

#include <array>

namespace Vosk::Dodivizod::Storage {
namespace {

// From NotSetCat on, in the order of the enumeration.
constexpr auto categoryNames = std::to_array<std::string_view>({
    "NotSetCat",
    "FixedUnitCat",
    "LinearCat",
    "HeightCat",
    "LateralCat",
    "CountsCat",
    "PercentCat",
    "AngleCat",
    "VolumeCat",
    "MotorPositionCat",
    "MotorVelocityCat",
    "MotorAccelerationCat",
    "FrequencyCat",
    "TimeCat",
    "LateralFrequencyCat",
    "PowerDensityCat",
    "MotorJerkCat",
    "TemperatureCat",
    "AreaCat",
    "PressureCat",
    "SlopeCat",
    "AngularFrequencyCat",
    "ArrayIndexCat",
    "NoUnitsCat",
    "PowerDensity2DCat",
    "VelocityCat",
    "AngularVelocityCat",
    "AccelerationCat",
    "AngularAccelerationCat",
    "JerkCat",
    "AngularJerkCat",
});
static_assert(categoryNames.size() == UnitConverter::AngularJerkCat - UnitConverter::NotSetCat + 1);

}  // namespace

std::string UnitCategoryToName(int category) {
    if (category < UnitConverter::NotSetCat || category > UnitConverter::AngularJerkCat) return {};
    return std::string(categoryNames[static_cast<std::size_t>(category - UnitConverter::NotSetCat)]);
}

UnitConverter::UnitCategory UnitCategoryFromName(std::string_view name) {
    int category = UnitConverter::NotSetCat;
    for (const std::string_view candidate : categoryNames) {
        if (EqualsIgnoringCase(candidate, name)) return static_cast<UnitConverter::UnitCategory>(category);
        ++category;
    }
    return UnitConverter::FixedUnitCat;
}

void UnitConverterRecord::Set(const UnitConverter& converter) {
    categoryName = UnitCategoryToName(converter.GetCategory());
    baseUnitName = Unit::GetUnitDescription(converter.GetUnit());
    parameters.clear();
    for (int i = 0; i < converter.GetParameterCount(); ++i) parameters.push_back(converter.GetParameter(i));
}

std::unique_ptr<UnitConverter> UnitConverterRecord::MakeUnitConverter() const {
    std::unique_ptr<UnitConverter> converter(
        UnitConverter::MakeUnitConverter(UnitCategoryFromName(categoryName), Unit::ToUnit(baseUnitName)));
    int index = 0;
    for (const double parameter : parameters) converter->SetParameter(index++, parameter);
    return converter;
}

}  // namespace Vosk::Dodivizod::Storage
