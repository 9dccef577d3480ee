#include "dodivizod/storage/Legacy/SwliDisplayNames.h"

#include <array>
#include <cmath>

#include "dodivizod/storage/Classic/DisplayAttributes.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/FixedHeader/CustomAttributes.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

using namespace Classic;
using namespace layout;
using Header = FixedHeaderDataAttributes;

// The words are the classic header's, but here the field is a sign.
constexpr CustomAttribute scanDirection{
    [](const Header& header, std::string_view field) {
        return AttributeValue(std::string(TextOf(ScanDirectionNames, header.Get<int>(field) == 1 ? 1 : 0)));
    },
    [](Header& header, std::string_view field, const AttributeValue& text) {
        header.Set(field, CodeOf(ScanDirectionNames, std::get<std::string>(text)) == 1 ? 1 : -1);
    },
};

constexpr CustomAttribute scanLength{
    [](const Header& header, std::string_view field) {
        return AttributeValue(FormatFixed(header.Get<double>(field), 2));
    },
    [](Header& header, std::string_view field, const AttributeValue& text) {
        // As a double, so that the field refuses a number that no float holds rather than store its zero.
        std::string_view given = std::get<std::string>(text);
        header.Set(field, ConsumeNumberText<double>(field, given));
    },
};

constexpr CustomAttribute serialNumber{
    [](const Header& header, std::string_view field) {
        const int serial = header.Get<int>(field);
        return AttributeValue(serial != 0 ? std::to_string(serial) : "");
    },
    [](Header& header, std::string_view field, const AttributeValue& text) {
        // An empty text stores 0, which means no serial number: the getter shows 0 as an empty text.
        std::string_view given = std::get<std::string>(text);
        header.SetExact(field, ConsumeNumberText<std::int64_t>(field, given, 0));
    },
};

/// How far the scanner moves between two frames, in float arithmetic. The fallbacks stand in for the fields that
/// early versions lack. A product that overflows the float is given as the double that it is, which no float getter
/// takes, rather than as an infinity that no field holds.
constexpr CustomAttribute scanIncrement{[](const Header& header, std::string_view /*field*/) {
    const auto gain = header.Get<float>("attr.pifoc_gain");
    if (gain == 0.0F) return AttributeValue(0.0F);
    const auto product = [&]<class T>(T half) {
        const auto factor = [&](std::string_view field, float fallback) {
            return static_cast<T>(header.Get(field, fallback));
        };
        return factor("attr.wavelength_mean", 0.0F) * half * factor("attr.sign", 0.0F) *
               factor("attr.fringes_per_frame", 0.25F) * factor("attr.sys_scan_cal", 1.0F) *
               factor("attr.ramp_scan_cal", 1.0F) * factor("attr.slow_ramp_scaler", 1.0F) / static_cast<T>(gain);
    };
    const float increment = product(0.5F);
    return std::isinf(increment) ? AttributeValue(product(0.5)) : AttributeValue(increment);
}};

// clang-format off
constexpr auto swliDisplayNames = std::to_array<Display>({
    {"Camera Height",         NumberWithUnit, "attr.camera_height",   &cameraSize},
    {"Camera Width",          NumberWithUnit, "attr.camera_width",    &cameraSize},
    {"Comment",               String,         "attr.comment"},
    {"Interf Scale Factor",   NumberWithUnit, "attr.intf_scale_factor"},
    {"Objective",             String,         "attr.obj_name"},
    {"Part Number",           String,         "attr.part_num"},
    {"Part Serial Number",    String,         "attr.part_ser_num"},
    {"Resolution",            NumberWithUnit, "attr.lateral_res",     &length},
    {"Scan Direction",        String,         "attr.sign",            &scanDirection},
    {"Scan Length",           String,         "attr.scan_length",     &scanLength},
    {"Software Info Date",    TimeStamp,      "sw_date",              &softwareDate},
    {"Software Info Name",    String,         "sw_type",              &codedText<SoftwareTypeNames>},
    {"Software Info Version", String,         "sw_maj_vers, sw_min_vers, sw_bug_vers", &softwareVersion},
    {"System Serial Number",  String,         "attr.sys_serial",      &serialNumber},
    {"System Type",           String,         "attr.sys_type",        &codedText<SystemTypeNames>},
    {"Time Stamp",            TimeStamp,      "attr.time_stamp",      &timeStamp},
    {"Wavelength",            NumberWithUnit, "attr.wavelength_mean", &length},

    {"CameraHeight",          Int32,          "attr.camera_height"},
    {"CameraWidth",           Int32,          "attr.camera_width"},
    {"FringesPerFrame",       Float,          "attr.fringes_per_frame"},
    {"IntfScaleFactor",       Float,          "attr.intf_scale_factor"},
    {"LateralRes",            Float,          "attr.lateral_res"},
    {"LightLevelPct",         Float,          "attr.light_level_pct"},
    {"MotorScan",             Int32,          "attr.motor_scan"},
    {"ObjMag",                Float,          "attr.obj_mag"},
    {"PifocGain",             Float,          "attr.pifoc_gain"},
    {"PixelHeight",           Float,          "attr.pixel_height"},
    {"PixelWidth",            Float,          "attr.pixel_width"},
    {"RampScanCal",           Float,          "attr.ramp_scan_cal"},
    {"ScanIncrement",         Float,          "calculation...",       &scanIncrement},
    {"ScanLength",            Float,          "attr.scan_length"},
    {"SlowRampScaler",        Float,          "attr.slow_ramp_scaler"},
    {"SysScanCal",            Float,          "attr.sys_scan_cal"},
    {"WavelengthBand",        Float,          "attr.wavelength_band"},
    {"WavelengthMean",        Float,          "attr.wavelength_mean"},
});
// clang-format on

}  // namespace

FieldTable MakeSwliDisplayNameMap(int version) {
    FieldTable table(swliDisplayNames);
    // Hosts get a percentage from version 3, and a plain number from version 4.
    if (version >= 3)
        table.Add(Display{"Light Level", NumberWithUnit, "attr.light_level_pct", version == 3 ? &percentage : nullptr});
    return table;
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
