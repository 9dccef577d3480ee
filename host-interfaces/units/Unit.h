#pragma once

#include <string>

namespace Vosk::Dodivizod::Analysis {

/// A unit of measure: one of the catalogue below, or a foreign one that is known only by its text. Two
/// foreign units are equal only when their texts are, so inches never pass for feet.
class Unit {
public:
    enum Value : int {
        Foreign = -1,
        NoUnits = 0,
        Meters = 2,
        MilliMeters = 4,
        MicroMeters = 5,
        NanoMeters = 6,
        Waves = 14,
        Degrees = 22,
        Percent = 30,
        Pixels = 90,
        Fringes = 92,
        Counts = 240,
    };

    /// Implicit, since units are passed by their numbers.
    Unit(int value = NoUnits) : value_(value) {}  // NOLINT(google-explicit-constructor)

    int GetValue() const { return value_; }
    bool operator==(const Unit&) const = default;

    /// The text under which files store the unit; empty for a number outside the catalogue.
    static std::string GetUnitDescription(const Unit& unit);
    /// The inverse, in any letter case. Any other text gives a foreign unit that keeps it.
    static Unit ToUnit(const std::string& description);

private:
    int value_;
    std::string foreignText_;
};

}  // namespace Vosk::Dodivizod::Analysis
