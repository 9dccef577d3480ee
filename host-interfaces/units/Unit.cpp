/*
 * Translates between units and their stored texts by searching one table in both directions, so a
 * unit added to the enumeration needs a row here to be stored and read back.
 */
#include "host-interfaces/units/Unit.h"

#include <array>
#include <string_view>

#include "host-interfaces/Text.h"

namespace Vosk::Dodivizod::Analysis {
namespace {

struct CatalogueEntry {
    Unit::Value value;
    std::string_view text;
};

constexpr auto catalogue = std::to_array<CatalogueEntry>({
    {Unit::NoUnits, "NoUnits"},
    {Unit::Meters, "Meters"},
    {Unit::MilliMeters, "MilliMeters"},
    {Unit::MicroMeters, "MicroMeters"},
    {Unit::NanoMeters, "NanoMeters"},
    {Unit::Waves, "Waves"},
    {Unit::Degrees, "Degrees"},
    {Unit::Percent, "Percent"},
    {Unit::Pixels, "Pixels"},
    {Unit::Fringes, "Fringes"},
    {Unit::Counts, "Counts"},
});

}  // namespace

std::string Unit::GetUnitDescription(const Unit& unit) {
    for (const auto& [value, text] : catalogue) {
        if (value == unit.value_) return std::string(text);
    }
    return unit.foreignText_;
}

Unit Unit::ToUnit(const std::string& description) {
    for (const auto& [value, text] : catalogue) {
        if (EqualsIgnoringCase(text, description)) return value;
    }
    Unit foreign(Foreign);
    // The text is kept letter for letter and equality compares it that way, so "Inch" and "inch"
    // are different units.
    foreign.foreignText_ = description;
    return foreign;
}

}  // namespace Vosk::Dodivizod::Analysis
