/*
 * Connects the names under which attributes are shown to the header fields that hold them. Each
 * row of the table gives a name, a value type and a target; where the stored form differs from the
 * shown one, it also points to a `CustomAttribute`, a getter and a setter that receive the target
 * as text. The setters convert and check a value before they store it, and refuse with an
 * exception what a field cannot represent. The target is usually one field, but the version's
 * lists three, and the serial number's is not parsed at all.
 */
#include "dodivizod/storage/Classic/DisplayAttributes.h"

#include <array>
#include <limits>

#include "dodivizod/storage/Classic/ClassicFields.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/FixedHeader/CustomAttributes.h"
#include "dodivizod/storage/FixedHeader/TimeStamp.h"

namespace Vosk::Dodivizod::Storage::Classic {
namespace {

using Header = FixedHeaderDataAttributes;

// The value is converted to pixels first, so the check for a 64-bit count applies to the pixel
// number and the message shows that number, not the one in the caller's unit.
void SetCameraSize(Header& header, std::string_view field, const AttributeValue& value) {
    const double pixels = NumberIn(std::get<UnitNumber>(value), Unit::Pixels);
    const std::optional<std::int64_t> whole = ValueAs<std::int64_t>(pixels);
    if (!whole) throw DoesNotFit(field, FormatShortest(pixels));
    header.SetExact(field, *whole);
}

// The field holds a bare number; its unit comes solely from `Converter`, which is made anew for
// each value returned.
template <class Converter>
AttributeValue GetNumber(const Header& header, std::string_view field) {
    return UnitNumber(header.Get<double>(field), std::make_unique<Converter>());
}

/// Through a float, as the percentages are kept; one that no float holds is refused.
void SetPercentage(Header& header, std::string_view field, const AttributeValue& value) {
    const double percent = NumberIn(std::get<UnitNumber>(value), Unit::Percent);
    const std::optional<float> narrowed = ValueAs<float>(percent);
    if (!narrowed) throw DoesNotFit(field, FormatShortest(percent));
    header.Set(field, *narrowed);
}

// The list must have exactly two ", " separators. In "swinfo.vers.maj, swinfo.vers.min,
// swinfo.vers.bug" they stand at 15 and 32, so the middle name starts at 17 and has 32 - 15 - 2 =
// 15 characters. The results are views into `list` and must not outlive it.
std::array<std::string_view, 3> VersionFields(std::string_view list) {
    const std::size_t first = list.find(", ");
    const std::size_t second = list.rfind(", ");
    return {list.substr(0, first), list.substr(first + 2, second - first - 2), list.substr(second + 2)};
}

AttributeValue GetVersion(const Header& header, std::string_view fields) {
    std::string text;
    // A number's text is never empty, so the dot is left out before the first part only, even if
    // that part is 0.
    for (const std::string_view field : VersionFields(fields)) {
        text += (text.empty() ? "" : ".") + std::to_string(header.Get<int>(field));
    }
    return text;
}

void SetVersion(Header& header, std::string_view fields, const AttributeValue& value) {
    std::string_view text = std::get<std::string>(value);
    const std::array names = VersionFields(fields);
    // The parts that the text leaves out are 0; one that a dot announces must be there.
    std::array<std::int64_t, 3> parts{};
    // Each round after the first needs a dot to go on, so "4.2" ends after two rounds and is
    // stored as 4, 2 and 0.
    for (std::size_t i = 0; i < parts.size() && (i == 0 || text.starts_with('.')); ++i) {
        if (i > 0) text.remove_prefix(1);
        parts[i] = ConsumeNumberText<std::int64_t>(names[i], text);
        header.RequireFits(names[i], parts[i]);
    }
    // Nothing is stored until all three parts have been parsed and checked, so a bad last part
    // cannot leave a mixture of the old and the new version.
    for (std::size_t i = 0; i < parts.size(); ++i) header.Set(names[i], parts[i]);
}

// The wide field wins if the short one is 0 or equals its low 16 bits: with 70000 in the wide
// field, a short 4464 is just the cut-off copy (70000 - 65536), and 70000 is shown. With any other
// short value the two disagree, and the short one is shown.
AttributeValue GetSerialNumber(const Header& header, std::string_view /*fields*/) {
    const auto low = header.Get<std::uint16_t>(shortSerial);
    const auto full = header.Get<std::int32_t>(longSerial);
    const std::int32_t serial = low == 0 || (full != 0 && low == static_cast<std::uint16_t>(full)) ? full : low;
    return serial != 0 ? std::to_string(serial) : "";
}

void SetSerialNumber(Header& header, std::string_view /*fields*/, const AttributeValue& value) {
    std::string_view text = std::get<std::string>(value);
    // An empty text stores 0, which means no serial number: the getter shows 0 as an empty text.
    const std::int64_t serial = ConsumeNumberText<std::int64_t>(longSerial, text, 0);
    // Exactly one field gets the number and the other is cleared, since a leftover could win in
    // the getter: an old short 500 would hide a new 70000. So 1234 goes to the short field, while
    // 70000 and negative numbers go to the wide one.
    const bool isShort = serial >= 0 && serial <= std::numeric_limits<std::uint16_t>::max();
    header.SetExact(longSerial, isShort ? 0 : serial);
    header.Set(shortSerial, isShort ? serial : 0);
}

// Both functions use the two serial constants and ignore the target, so the "or" text in the table
// is not a field name and must not be looked up as one.
constexpr CustomAttribute serialNumber{GetSerialNumber, SetSerialNumber};

AttributeValue GetTime(const Header& header, std::string_view field) {
    return MakeTimeStamp(header.Get<std::int64_t>(field));
}

// Only the record's `time` reaches the header; whatever else the record carries is lost.
void SetTime(Header& header, std::string_view field, const AttributeValue& value) {
    header.SetExact(field, std::get<TimeStampRecord>(value).time);
}

using namespace layout;

// clang-format off
constexpr auto commonDisplayNames = std::to_array<Display>({
    {"Acquisition Mode",      String,         "attr.acq_type",        &codedText<AcquisitionModeNames>},
    {"AGC",                   UInt8,          "attr.sw_llc"},
    {"Camera Height",         NumberWithUnit, "attr.camera_height",   &cameraSize},
    {"Camera Width",          NumberWithUnit, "attr.camera_width",    &cameraSize},
    {"Comment",               String,         "attr.comment"},
    {"Connect Minimum Area",  NumberWithUnit, "attr.min_area"},
    {"Disconnect Action",     String,         "attr.discon_action",   &codedText<DisconnectActionNames>},
    {"Interf Scale Factor",   NumberWithUnit, "attr.intf_scale_factor"},
    {"Light Level",           NumberWithUnit, "attr.light_level_pct", &percentage},
    {"Numerical Aperture",    NumberWithUnit, "attr.num_aperture"},
    {"Objective",             String,         "attr.obj_name"},
    {"Obliquity",             NumberWithUnit, "attr.obliquity_factor"},
    {"Part Number",           String,         "attr.part_name"},
    {"Part Serial Number",    String,         "attr.part_ser_num"},
    {"Phase Averages",        Int32,          "attr.phase_avg_cnt"},
    {"Ramp Gain",             NumberWithUnit, "attr.ramp_gain",       &percentage},
    {"Ramp Gain Cal",         UInt8,          "attr.ramp_cal"},
    {"Refraction Index",      NumberWithUnit, "attr.refractive_index"},
    {"Resolution",            NumberWithUnit, "attr.lateral_res",     &length},
    {"Software Info Date",    TimeStamp,      "swinfo.date",          &softwareDate},
    {"Software Info Name",    String,         "swinfo.type",          &codedText<SoftwareTypeNames>},
    {"Software Info Version", String,         "swinfo.vers.maj, swinfo.vers.min, swinfo.vers.bug", &softwareVersion},
    {"Subtract System Error", UInt8,          "attr.sub_sys_err"},
    {"System Error File",     String,         "attr.sys_err_file_name"},
    {"System Serial Number",  String,         "attr.sys_serial or attr.sys_serial2", &serialNumber},
    {"System Type",           String,         "attr.sys_type",        &codedText<SystemTypeNames>},
    {"Time Stamp",            TimeStamp,      "attr.time_stamp",      &timeStamp},
    {"Wavelength",            NumberWithUnit, "attr.wavelength_in",   &length},
});
// clang-format on

}  // namespace

// These stand outside the unnamed namespace because the header declares them `extern`, which also
// gives these constants external linkage. The table above can point to them before they are
// defined, as it needs only their addresses.
constexpr CustomAttribute cameraSize{GetPixels<>, SetCameraSize};
constexpr CustomAttribute percentage{GetNumber<PercentConverter>, SetPercentage};
constexpr CustomAttribute length{GetLength<Unit::Meters>, SetLength<Unit::Meters>};
constexpr CustomAttribute softwareVersion{GetVersion, SetVersion};
constexpr CustomAttribute timeStamp{GetTime, SetTime};

// The array has static storage, so the span stays valid for the whole run.
std::span<const layout::Display> CommonDisplayNames() { return commonDisplayNames; }

}  // namespace Vosk::Dodivizod::Storage::Classic
