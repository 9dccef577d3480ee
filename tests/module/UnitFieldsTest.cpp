#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// A number with a unit set on a field of a new header, through a name that reaches the field.
struct UnitField {
    const char* format;
    bool acquisition;
    const char* name;
    /// Where the number lands, read as a plain number.
    const char* field;
    double value;
    Unit::Value unit;
    /// What the field holds afterwards; it held -1 before.
    double expected;
    /// The setter's status: a unit that the field's own cannot be converted from is refused, as through the field's
    /// display name.
    int code = 0;
    /// A bag leaves the field alone, since it describes the stored data.
    bool isProtected = false;
};

UnitNumber InUnit(double value, Unit::Value unit) {
    if (unit == Unit::Pixels) return {value, std::make_unique<LateralConverter>()};
    if (unit == Unit::Percent) return {value, std::make_unique<PercentConverter>()};
    return {value, std::make_unique<LinearConverter>(unit)};
}

constexpr auto nm = Unit::NanoMeters;
constexpr int refused = StatusCode::UnsuitableConverter;

// clang-format off
constexpr UnitField unitFields[] = {
    // Fields in metres, by their own names and by aliases.
    {"Legacy",        false, "attr.wavelength_in",   "attr.wavelength_in",   632.8, nm, 632.8e-9F, 0, true},
    {"Legacy",        false, "attr.lateral_res",     "attr.lateral_res",     250,   nm, 250e-9F, 0, true},
    {"Legacy",        false, "attr.zPosition",       "attr.zPosition",       1e6,   nm, 1e-3F},
    {"Legacy",        true,  "attr.wavelength_mean", "attr.wavelength_mean", 632.8, nm, 632.8e-9F},
    {"Legacy",        true,  "WavelengthMean",       "attr.wavelength_mean", 632.8, nm, 632.8e-9F},
    {"Legacy",        true,  "LateralRes",           "attr.lateral_res",     250,   nm, 250e-9F, 0, true},
    {"XYZ",           false, "attr.wavelength_in",   "attr.wavelength_in",   632.8, nm, 632.8e-9F, 0, true},
    {"XYZ",           false, "attr.lateral_res",     "attr.lateral_res",     250,   nm, 250e-9F, 0, true},
    {"Ascii",         false, "attr.wavelength_in",   "attr.wavelength_in",   632.8, nm, 632.8e-9F, 0, true},
    {"Ascii",         false, "attr.lateral_res",     "attr.lateral_res",     250,   nm, 250e-9F, 0, true},
    // Micrometres, by the field's name and by its display name.
    {"AdePhaseShift", false, "wavelength",           "wavelength",           632.8, nm, 0.6328F, 0, true},
    {"AdePhaseShift", false, "Wavelength",           "wavelength",           632.8, nm, 0.6328F},
    // Pixels and shares.
    {"Legacy",        false, "attr.camera_width",    "attr.camera_width",    640,   Unit::Pixels,  640},
    {"SDF",           false, "width",                "width",                7,     Unit::Pixels,  7, 0, true},
    {"CodeV",         false, "sizeX",                "sizeX",                7,     Unit::Pixels,  7, 0, true},
    {"Legacy",        false, "attr.light_level_pct", "attr.light_level_pct", 50,    Unit::Percent, 50},
    {"Legacy",        false, "Light Level",          "attr.light_level_pct", 50,    Unit::Percent, 50},
    // A length has no place in a field of a share or of pixels.
    {"Legacy",        false, "attr.light_level_pct", "attr.light_level_pct", 50,    nm, -1, refused},
    {"Legacy",        false, "Light Level",          "attr.light_level_pct", 50,    nm, -1, refused},
    {"SDF",           false, "width",                "width",                7,     nm, -1, refused, true},
    // Nor a number of any unit where no name gives the field's own.
    {"Legacy",        false, "Interf Scale Factor",  "attr.intf_scale_factor",     500,   nm, -1},
    {"Legacy",        false, "attr.awm_air_wavelength_nm", "attr.awm_air_wavelength_nm", 632.8, nm, -1},
    {"CodeV",         false, "wavelength",           "wavelength",           632.8, nm, -1},
    {"SDF",           false, "zResolution",          "zResolution",          1,     nm, -1},
};
// clang-format on

class UnitFields : public FormatTest {};

TEST_F(UnitFields, ANumberWithAUnitEntersAFieldInTheFieldsOwnUnitOrNotAtAll) {
    for (const auto& [format, acquisition, name, field, value, unit, expected, code, isProtected] : unitFields) {
        SCOPED_TRACE(format + " "s + name);
        const auto filer = Open(format, Scratch(), DataFiler::Create);
        DataAttributes& header =
            *(acquisition ? static_cast<DataElement&>(NewAcquisition(*filer)) : NewMeasurement(*filer)).GetAttributes();
        const auto reset = [&] {
            header.SetAttribute(field, -1.0);
            ASSERT_TRUE(Succeeded(header));
        };
        reset();
        const std::size_t printed = Printed().size();
        header.SetAttribute(name, InUnit(value, unit));
        EXPECT_EQ(Code(header), code) << header.GetStatus().GetPrintString();
        // Every refusal is printed too.
        EXPECT_EQ(Printed().size(), printed + (code != 0 ? 1 : 0));
        EXPECT_DOUBLE_EQ(header.GetAttribute(field, 0.0), expected) << "by name";

        // A bag's entry reaches the field alike, unless the field is one that no bag sets.
        reset();
        PropertyBag bag;
        bag.SetValue(name, InUnit(value, unit));
        header.SetAttribute("", bag);
        EXPECT_EQ(Code(header), isProtected ? 0 : code) << header.GetStatus().GetPrintString();
        EXPECT_DOUBLE_EQ(header.GetAttribute(field, 0.0), isProtected ? -1 : expected) << "from a bag";
    }
}

TEST_F(UnitFields, AClassicWavelengthSetInNanometresReadsBackSo) {
    for (const char* name : {"attr.wavelength_in", "Wavelength"}) {
        SCOPED_TRACE(name);
        const Path path = Scratch(name);
        {
            const auto filer = Open("Legacy", path, DataFiler::Create);
            MeasurementElement& element = NewMeasurement(*filer);
            element.GetAttributes()->SetAttribute(name, InUnit(632.8, Unit::NanoMeters));
            ASSERT_TRUE(Succeeded(*element.GetAttributes()));
            Close(*filer);
        }
        const auto filer = Open("Legacy", path);
        UnitNumber wavelength = InUnit(0, Unit::NanoMeters);
        MeasurementOf(*filer).GetAttributes()->GetAttribute("Wavelength", wavelength);
        EXPECT_FLOAT_EQ(static_cast<float>(wavelength.GetValue()), 632.8F);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
