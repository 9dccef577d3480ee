/*
 * Builds the table that ties the display names of header attributes to the header fields behind
 * them, each with a value type and, where needed, a custom attribute that converts the value.
 * MakeDatDisplayNameMap starts from the common names, adds the ones listed here and then the
 * fiducial names, which are generated. Coded fields are shown through arrays of codes and texts.
 * The custom attributes defined here cover values that a field does not hold in the form shown,
 * such as a length inside a description or a flag implied by a file name.
 */
#include "dodivizod/storage/Legacy/DatDisplayNames.h"

#include <algorithm>
#include <array>

#include "dodivizod/storage/Classic/DisplayAttributes.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/FixedHeader/CustomAttributes.h"

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

using namespace Classic;
using namespace layout;
using Header = FixedHeaderDataAttributes;

constexpr auto FringeRemovalNames =
    std::to_array<ValueName>({{0, "No Fringe Removal"}, {8, "Eight"}, {64, "Sixty Four"}});
constexpr auto RingSpotNames = std::to_array<ValueName>({{0, "Spot"}, {1, "Ring"}});
constexpr auto RadiusCurvatureSequenceNames = std::to_array<ValueName>(
    {{0, "Catseye->Confocal"}, {1, "Confocal->Catseye"}, {2, "Catseye Only"}, {3, "Confocal Only"}});
constexpr auto SurfaceTypeNames = std::to_array<ValueName>({
    {0, "Single Surface Measurement"},
    {1, "Hbq Front Surface"},
    {2, "Hbq Back Surface"},
    {3, "Hbq Wedge Surface"},
    {4, "Hbq Fizeau Surface"},
    {5, "Hbq Homogeneity Surface"},
    {6, "Hbq Empty Cavity Surface"},
    {7, "Hbq FC Reference Surface"},
    {8, "Hbq Back RF Surface"},
    {9, "Hbq Transmission Surface"},
    {10, "Hbq Trans 4S Gap Surface"},
    {101, "Wqx Meas Number 1 of 2"},
    {102, "Wqx Meas Number 2 of 2"},
    {201, "Confocal Surface"},
    {202, "Catseye Surface"},
    {301, "Film Top Surface"},
    {302, "Film Thickness Surface"},
    {303, "Film Secondary Surface"},
});

// A setup code means something else in each kind of measurement, and the header does not say which kind it was. So
// both of its display names list every reading.
constexpr auto MeasurementSetupNames = std::to_array<ValueName>({
    {1, "Wedge Transmissive"},
    {2, "Wedge Reflective"},
    {3, "Wedge Opaque"},
    {4, "Prism External"},
    {5, "Prism Internal SP"},
    {6, "Prism Internal DP"},
});
// These codes overlap with those of the other kinds: 1 is a double pass here, "Confocal" among the
// focus names and "Wedge Transmissive" among the setups. A code alone therefore does not identify
// its array.
constexpr auto PassNames = std::to_array<ValueName>({{0, "Single Pass"}, {1, "Double Pass"}});
constexpr auto FocusNames = std::to_array<ValueName>({{0, "Catseye"}, {1, "Confocal"}, {2, "Radius"}});
constexpr auto MeasurementSideNames = std::to_array<ValueName>({
    {5, "Right Side - One Measurement"},
    {6, "Both Sides - One Measurement"},
    {9, "Right Side - Two Measurements"},
    {10, "Both Sides - Two Measurements"},
    {21, "Right Side - Zero Gage"},
    {22, "Both Sides - Zero Gage"},
});
// The standard kind has no setups to name, but it needs an entry for code 0 so that ListReadings
// finds it. The empty text then adds nothing to the list of setups.
constexpr auto standardSetup = std::to_array<ValueName>({{0, ""}});

// Both members only refer to their data. The arrays they point to are constants at namespace
// scope, so they outlive each use.
struct MeasurementKind {
    std::string_view name;
    std::span<const ValueName> setups;
};

// The order here is the order of the readings in both lists.
constexpr auto MeasurementTypeNames = std::to_array<MeasurementKind>({
    {"Standard", standardSetup},
    {"Angles", MeasurementSetupNames},
    {"Corner Cube", PassNames},
    {"Radius Scale", FocusNames},
    {"Wqx", MeasurementSideNames},
});

enum class Listing { Kinds, Setups };

// Looks the code up in each kind of measurement and joins the matches with commas, as kinds or as
// setups. Code 5 gives "Angles,Wqx" as kinds and "Prism Internal SP,Right Side - One Measurement"
// as setups. A code that no kind knows, such as 7, gives an empty text.
template <Listing What>
AttributeValue ListReadings(const Header& header, std::string_view field) {
    std::string list;
    for (const MeasurementKind& kind : MeasurementTypeNames) {
        const auto setup = std::ranges::find(kind.setups, header.Get<int>(field), &ValueName::code);
        if (setup == kind.setups.end()) continue;
        // Tests the text so far, not the number of matches. For code 0 the empty standard setup
        // comes first, so the setups read "Single Pass,Catseye" without a leading comma, while the
        // kinds read "Standard,Corner Cube,Radius Scale".
        if (!list.empty()) list += ',';
        list += What == Listing::Kinds ? kind.name : setup->text;
    }
    return list;
}

// Only a getter is given for either name, since a list does not lead back to one code:
// "Angles,Wqx" stands for both 5 and 6.
constexpr CustomAttribute measurementType{ListReadings<Listing::Kinds>};
constexpr CustomAttribute measurementSetupType{ListReadings<Listing::Setups>};

// Shows the part of the scan description before its unit, while a set passes on the text as given,
// without putting "um" back.
constexpr CustomAttribute scanLength{
    [](const Header& header, std::string_view field) {
        // Kept in a named variable because `text` may view its characters until the result is
        // copied out.
        const auto description = header.Get<std::string>(field);
        const std::string_view text = TrimLeadingWhitespace(description);
        // A description of "65 um scan" gives "65 ", with the blank before the unit kept. Without
        // "um" the search gives npos, and the whole text is shown.
        return AttributeValue(std::string(text.substr(0, text.find("um"))));
    },
    [](Header& header, std::string_view field, const AttributeValue& text) { header.Set(field, text); },
};

// Older files hold the threshold only as a count out of 1023.
constexpr CustomAttribute modulationThreshold{
    [](const Header& header, std::string_view field) {
        const auto percent = header.Get<float>(field);
        // A percentage of exactly 0 counts as not filled in. Dividing by 10.23 maps the count's
        // range of 0 to 1023 onto 0 to 100 percent, so a count of 1023 shows as 100.
        const float shown = percent == 0.0F ? header.Get<float>("attr.min_mod") / 10.23F : percent;
        return AttributeValue(UnitNumber(shown, std::make_unique<PercentConverter>()));
    },
    [](Header& header, std::string_view field, const AttributeValue& value) { percentage.set(header, field, value); },
};

// No field holds it.
constexpr CustomAttribute prismAngle{[](const Header&, std::string_view) {
    // Answers zero whatever the header holds, and ignores the field name, so the table's "const"
    // need not name a real field.
    return AttributeValue(UnitNumber(0.0, std::make_unique<AngleConverter>()));
}};

// The flag is not stored but follows from the field's text: 1 when there is some, else 0. It has
// no setter here, since a flag could not supply the file name.
constexpr CustomAttribute hasText{[](const Header& header, std::string_view field) {
    return AttributeValue(header.Get<std::string>(field).empty() ? 0 : 1);
}};

constexpr int fiducialsPerSet = 7;
constexpr CustomAttribute fiducialCount{
    GetTargetField,
    [](Header& header, std::string_view field, const AttributeValue& count) {
        // A count above the limit is cut to it, so 9 is passed on as 7, while 7 or less goes
        // through as given. This keeps the count from exceeding the points that have display
        // names.
        header.Set(field, ValueAs<double>(count) > fiducialsPerSet ? fiducialsPerSet : count);
    },
};

// clang-format off
constexpr auto ownDisplayNames = std::to_array<Display>({
    {"Connect Maximum Area",      NumberWithUnit, "attr.max_area"},
    {"Field Flattening",          UInt8,          "attr.iff_state"},
    {"Fringe Removal",            String,         "attr.rem_fringes",      &codedText<FringeRemovalNames, 8, 1>},
    {"Measurement Setup Type",    String,         "attr.setup_type",       &measurementSetupType},
    {"Measurement Type",          String,         "attr.setup_type",       &measurementType},
    {"Modulation Threshold",      NumberWithUnit, "attr.min_mod_pct",      &modulationThreshold},
    {"Prism Angle",               NumberWithUnit, "const",                 &prismAngle},
    {"Radius Curvature Position", NumberWithUnit, "attr.zPosition",        &length},
    {"Radius Curvature Sequence", String,         "attr.radCrvMeasureSeq", &codedText<RadiusCurvatureSequenceNames>},
    {"Ring-Spot",                 String,         "attr.ring_of_fire",     &codedText<RingSpotNames, 1>},
    {"Scan Direction",            String,         "attr.scan_direction",   &codedText<ScanDirectionNames, 0>},
    {"Scan Length",               String,         "attr.scan_descr",       &scanLength},
    {"Surface Type",              String,         "attr.surface_type",     &codedText<SurfaceTypeNames>},
    {"System Char File",          String,         "attr.films_sys_char_file_name"},
    {"Zoom",                      String,         "attr.zoom_descr"},
    {"Encoded Zoom Actual Magnification",      NumberWithUnit, "attr.kwt_enc_zoom_mag"},
    {"Vibration Correction Illumination File", String,         "attr.anti_vibration_cal_file_name"},
    {"Vibration Correction On",                UInt8,          "attr.anti_vibration_cal_file_name", &hasText},
});
// clang-format on

std::string FiducialCountField(char set) { return std::string("attr.n_fiducials_") + set; }

// The coordinates of a set alternate in one array, x before y, with points counted from 0. Point 0
// has indexes 0 and 1, and the y of point 3 is at 2 * 3 + 1 = 7. An axis other than 'Y' is taken
// as x.
std::string FiducialField(char set, char axis, int point) {
    return std::string("attr.fiducials_") + set + "[" + std::to_string(2 * point + (axis == 'Y' ? 1 : 0)) + "]";
}

}  // namespace

FieldTable MakeDatDisplayNameMap() {
    FieldTable table(CommonDisplayNames());
    table.AddAll(ownDisplayNames);
    // The limit passed here is the one that `fiducialCount` cuts to, so a change to the constant
    // reaches both. The two functions supply the field names for each set and point.
    AddFiducialEditorNames(table, fiducialsPerSet, fiducialCount, FiducialCountField, FiducialField);
    return table;
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
