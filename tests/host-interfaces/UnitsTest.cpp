/*
 * Checks how units are named, which defaults converters start with, and when and how values
 * convert. The helpers wrap a converter in a UnitManager, and Convert takes a value from one
 * manager to another through a unit that both know. One table lists pairs that must convert in
 * both directions, another lists pairs that must refuse in both. The last tests cover copying and
 * the status left behind by a failed change.
 */
#include "tests/support/StorageTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

UnitManager Height(Unit unit, double wavelength = 632.8e-9, double obliquity = 1.0) {
    return UnitManager(new HeightConverter(std::move(unit), wavelength, 0.5, obliquity));
}

UnitManager Made(int category, const std::string& unit) {
    return UnitManager(UnitConverter::MakeUnitConverter(category, Unit::ToUnit(unit)));
}

double Convert(double value, const UnitManager& from, const UnitManager& to) {
    // The value goes from the source's unit to the common one, and the slope then scales it to the
    // target's unit. Both factors must therefore be asked for the same unit.
    const Unit common = to.GetCommonUnits(*from.GetConverter());
    return from.ConvertFromBaseUnit(value, common) * to.GetSlopeToBaseUnit(common);
}

/// Holds heights in 32768ths of a fringe, by overriding only the one slope.
class FringeCounts : public HeightConverter {
public:
    FringeCounts() : HeightConverter(Unit::Fringes, 632.8e-9) {}
    // Copies made through a base pointer must keep the derived type, or the overridden slope would
    // be lost.
    std::unique_ptr<UnitConverter> Clone() const override { return std::make_unique<FringeCounts>(*this); }
    double GetSlopeToBaseUnit(const Unit& unit) const override {
        // The inherited slope gives fringes per unit, so the product is counts per unit: one
        // fringe becomes 32768 counts.
        return HeightConverter::GetSlopeToBaseUnit(unit) * 32768;
    }
};

TEST(Units, FilesNameTheUnitsByTheseNumbersAndTexts) {
    const std::pair<int, std::string> catalogue[] = {
        {2, "Meters"},   {5, "MicroMeters"}, {14, "Waves"},     {22, "Degrees"}, {90, "Pixels"}, {92, "Fringes"},
        {240, "Counts"}, {4, "MilliMeters"}, {6, "NanoMeters"}, {30, "Percent"}, {0, "NoUnits"},
    };
    for (const auto& [value, text] : catalogue) {
        EXPECT_EQ(Unit::GetUnitDescription(value), text);
        EXPECT_EQ(Unit::ToUnit(text), Unit(value));
    }
    EXPECT_EQ(Unit::ToUnit("nanometers"), Unit(Unit::NanoMeters));
    // A text outside the catalogue still yields a unit that remembers it, and two such texts stay
    // different units.
    EXPECT_EQ(Unit::GetUnitDescription(Unit::ToUnit("Inches")), "Inches");
    EXPECT_NE(Unit::ToUnit("Inches"), Unit::ToUnit("Feet"));
    EXPECT_EQ(Unit::GetUnitDescription(1), "");
}

TEST(Units, NewConvertersAndNumbersStartFromTheseDefaults) {
    const HeightConverter height;
    EXPECT_EQ(height.GetUnit(), Unit(Unit::Meters));
    EXPECT_EQ(height.GetParameterCount(), 3);
    // The wavelength starts out unusable, which rules out waves below while metric units remain
    // valid.
    EXPECT_FALSE(height.GetWaveLength() > 0);
    EXPECT_EQ(height.GetIntfScaleFactor(), 0.5);
    EXPECT_EQ(height.GetObliquityFactor(), 1.0);
    EXPECT_FALSE(height.IsUnitValid(Unit::Waves));
    EXPECT_TRUE(height.IsUnitValid(Unit::NanoMeters));
    EXPECT_EQ(DataFilerFactory::defaultWavelength, 6.328e-7);

    EXPECT_EQ(LinearConverter().GetUnit(), Unit(Unit::Meters));
    const LateralConverter unknown;
    EXPECT_FALSE(unknown.IsLateralResValid());
    EXPECT_TRUE(unknown.IsUnitValid(Unit::Pixels));
    EXPECT_FALSE(unknown.IsUnitValid(Unit::Meters));
    EXPECT_EQ(UnitNumber(3).GetUnitManager().GetType(), UnitConverter::NoUnitsCat);
    EXPECT_EQ(UnitManager().GetType(), UnitConverter::NotSetCat);
    EXPECT_FALSE(UnitManager().IsUnitValid(Unit::Meters));
}

TEST(Units, ConvertInBothDirections) {
    // A wave is one wavelength and a fringe is wavelength times 0.5 times obliquity: 632.8 nm
    // gives 316.4 nm per fringe, and 600 nm at 1.25 gives 0.375 micrometres. Parameters matter
    // only where the units need them, so millimetres convert to micrometres at wavelength 0, and
    // pixels to pixels at resolution -1.
    const struct {
        double value;
        UnitManager from;
        double expected;
        UnitManager to;
    } cases[] = {
        {32768, UnitManager(new FringeCounts), 316.4, Height(Unit::NanoMeters)},
        {32768, UnitManager(new FringeCounts), 1, Height(Unit::Fringes)},
        {1, Height(Unit::Waves), 632.8e-9, Height(Unit::Meters)},
        {1, Height(Unit::Waves), 2, Height(Unit::Fringes)},
        {1, Height(Unit::Fringes, 600e-9, 1.25), 0.375, Height(Unit::MicroMeters)},
        {1, Height(Unit::Waves, 600e-9), 1.5, Height(Unit::Waves, 400e-9)},
        {5, UnitManager(new LinearConverter(Unit::MilliMeters)), 5000, Height(Unit::MicroMeters, 0)},
        {10, UnitManager(new LateralConverter(2e-6)), 2e-5, UnitManager(new LinearConverter)},
        {10, UnitManager(new LateralConverter(-1)), 10, UnitManager(new LateralConverter(2e-6))},
        {7, UnitManager(new UnitConverter(Unit::Counts)), 7, UnitManager(new CountsConverter)},
        {7, UnitManager(new NoUnitsConverter), 7, UnitManager(new CountsConverter)},
    };
    for (const auto& [value, from, expected, to] : cases) {
        EXPECT_EQ(to.ConversionNeeded(*from.GetConverter()), UnitManager::Convertible) << value << " to " << expected;
        EXPECT_NEAR(Convert(value, from, to), expected, expected * 1e-14);
        EXPECT_NEAR(Convert(expected, to, from), value, value * 1e-14);
    }
}

TEST(Units, WhatNeedsAnInvalidParameterOrAnotherKindDoesNotConvert) {
    // Each parameter has to be valid by itself: in the second pair, the negative wavelength and
    // obliquity would multiply to a plausible positive fringe. Infinity is refused although it is
    // greater than zero. The last pair shares the unit metres and still fails, because the
    // categories differ.
    const std::pair<UnitManager, UnitManager> cases[] = {
        {Height(Unit::Waves, HeightConverter::InvalidWaveLength), Height(Unit::Meters)},
        {Height(Unit::Fringes, -632.8e-9, -1), Height(Unit::Meters)},
        {Height(Unit::Waves, NAN), Height(Unit::Meters)},
        {Height(Unit::Waves, INFINITY), Height(Unit::Meters)},
        {UnitManager(new LateralConverter), UnitManager(new LinearConverter)},
        {UnitManager(new CountsConverter), Height(Unit::Meters)},
        {Made(UnitConverter::HeightCat, "Inches"), Made(UnitConverter::HeightCat, "Feet")},
        {Made(UnitConverter::MotorPositionCat, "Meters"), Height(Unit::Meters)},
    };
    for (const auto& [a, b] : cases) {
        EXPECT_EQ(a.ConversionNeeded(*b.GetConverter()), UnitManager::NotConvertible);
        EXPECT_EQ(b.ConversionNeeded(*a.GetConverter()), UnitManager::NotConvertible);
    }
}

TEST(Units, AForeignConverterKeepsItsTextAndParametersThroughCopies) {
    UnitManager kelvin = Made(UnitConverter::TemperatureCat, "Kelvin");
    // Only indices 0 and 1 exist, so they receive 0.5 and 1.5. Writes to 7 and -1 are ignored, and
    // reading index 7 later gives 0.
    for (const int index : {0, 1, 7, -1}) kelvin.GetConverter()->SetParameter(index, index + 0.5);
    const UnitManager copy = kelvin;
    EXPECT_EQ(copy.ConversionNeeded(*kelvin.GetConverter()), UnitManager::Same);

    kelvin.GetConverter()->SetParameter(1, 99);
    // Handing the manager the converter it already owns must not destroy it, since the next line
    // reads the value 99 from it.
    kelvin.SetConverter(kelvin.GetConverter());
    EXPECT_EQ(kelvin.GetConverter()->GetParameter(1), 99);
    EXPECT_EQ(Unit::GetUnitDescription(copy.GetConverter()->GetUnit()), "Kelvin");
    EXPECT_EQ(copy.GetConverter()->GetParameterCount(), 2);
    EXPECT_EQ(copy.GetConverter()->GetParameter(1), 1.5);
    EXPECT_EQ(copy.GetConverter()->GetParameter(7), 0);
}

TEST(Units, ANumberReportsAUnitThatItCannotTake) {
    UnitNumber length(5, new LinearConverter(Unit::MicroMeters));
    EXPECT_EQ(length.GetValue(Unit::Meters), 5e-6);
    // Degrees do not suit a length, so the number keeps its 5 micrometres and records the failure.
    // The status has to be checked before the next GetValue, because that successful call replaces
    // it.
    length.SetValue(1, Unit::Degrees);
    EXPECT_TRUE(Failed(length, StatusCode::UnsuitableConverter));
    EXPECT_EQ(length.GetValue(Unit::NanoMeters), 5000);
    EXPECT_TRUE(Succeeded(length));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
