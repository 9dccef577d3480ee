/*
 * Translates between a measurement and the classic header fields in both directions. For a write,
 * the update methods enter the window, the value range and the unit factors; `MakeConverter` then
 * builds the height converter from those same fields, so the surface must be entered before a
 * height is scaled. For a read, `Describe` turns the fields back into a type, a window and sizes.
 * Intensity and frames share the `ac_` fields, so the item entered last decides what they say.
 */
#include "dodivizod/storage/Classic/ClassicAttributes.h"

#include <array>

#include "dodivizod/storage/Classic/VosksHeightConverter.h"
#include "dodivizod/storage/Core/Names.h"

namespace Vosk::Dodivizod::Storage::Classic {
namespace {

constexpr std::string_view wavelength = "attr.wavelength_in";
constexpr std::string_view scaleFactor = "attr.intf_scale_factor";
constexpr std::string_view obliquity = "attr.obliquity_factor";
constexpr std::string_view phaseResolution = "attr.phase_res";

/// What `Describe` takes an item's place in the window, its shape and its value range from.
// clang-format off
constexpr auto describedFields = std::to_array<std::string_view>({
    "ac_org_x", "ac_org_y", "ac_width", "ac_height", "ac_n_buckets", "ac_range",
    "cn_org_x", "cn_org_y", "cn_width", "cn_height",
});
// clang-format on

/// The fewest bits that hold `value`, or 16.
ElementRes ResolutionFor(double value) {
    // The width grows in steps of two bits: 255 stays at 8, 256 goes to 10, and 5000 passes 10 and
    // 12 and ends at 14. The loop stops at 16 however large the value is.
    int bits = ElementRes::Resolution8;
    while (bits < ElementRes::Resolution16 && value >= 1 << bits) bits += 2;
    return static_cast<ElementRes>(bits);
}

// The X axis is asked first, and Y only if X has no valid lateral converter. A result of 0 means
// that neither has one.
double LateralResolutionOf(const AxisUnits& units) {
    for (const UnitManager* axis : {&units.GetXUnitManager(), &units.GetYUnitManager()}) {
        const auto* const lateral = dynamic_cast<const LateralConverter*>(axis->GetConverter());
        if (lateral != nullptr && lateral->IsLateralResValid()) return lateral->GetLateralRes();
    }
    return 0.0;
}

}  // namespace

ClassicAttributes::ClassicAttributes(const Access& access, const HeaderTables& tables, std::size_t imageSize)
    : InstrumentAttributes(access, tables, imageSize) {
    FixOnceInFile(describedFields);
    Put(phaseResolution, 1);
}

// Each name but the surface's gets `Counts`, so the result always holds a value.
std::optional<ClassicAttributes::Scale> ClassicAttributes::GetZScale(std::string_view name) const {
    return name == names::surface ? Scale::Height : Scale::Counts;
}

std::unique_ptr<UnitConverter> ClassicAttributes::MakeConverter(Scale scale) const {
    if (scale != Scale::Height) return InstrumentAttributes::MakeConverter(scale);
    return std::make_unique<VosksHeightConverter>(Get<double>(wavelength), Get<double>(scaleFactor),
                                                  Get<double>(obliquity), Get<int>(phaseResolution));
}

// Without a surface the unit factors take their defaults, while the lateral resolution keeps the
// value it had.
void ClassicAttributes::UpdateHeaderFromSurface(const DoubleMatrix2D* surface) {
    PutWindow("cn_", surface != nullptr ? Window2D(*surface) : Window2D());
    if (surface != nullptr) Put("attr.lateral_res", LateralResolutionOf(*surface));

    const HeightConverter defaults(Unit::Meters, DataFilerFactory::defaultWavelength);
    // The cast also gives null for a surface whose Z converter is no `HeightConverter`; its
    // factors are then the defaults too.
    const auto* const own =
        surface != nullptr ? dynamic_cast<const HeightConverter*>(surface->GetZUnitManager().GetConverter()) : nullptr;
    const HeightConverter& height = own != nullptr ? *own : defaults;
    Put(wavelength, height.GetWaveLength());
    Put(scaleFactor, height.GetIntfScaleFactor());
    Put(obliquity, height.GetObliquityFactor());
}

// Adding 1 to the peak before the width is chosen keeps the peak itself within the range. A peak
// of 254 asks for 255, which gives 8 bits and a range of 254; a peak of 255 asks for 256, which
// gives 10 bits and a range of 1022.
void ClassicAttributes::UpdateHeaderFromIntensity(const IntMatrix2D* intensity) {
    PutWindow("ac_", intensity != nullptr ? Window2D(*intensity) : Window2D());
    Put("ac_n_buckets", intensity != nullptr ? 1 : 0);
    // The range stays one below the resolution's top value, which is kept for points without data.
    Put("ac_range", intensity != nullptr ? (1 << ResolutionFor(SurfaceStats::Calculate(*intensity).peak + 1)) - 2 : 0);
}

// When both are called, this must follow `UpdateHeaderFromIntensity`, which resets the window, the
// bucket count and the range even for a null intensity.
void ClassicAttributes::UpdateHeaderFromFrameBuffer(const FrameBuffer& frames) {
    PutWindow("ac_", frames);
    PutExact("ac_n_buckets", frames.GetNumberOfFrames());
    Put("ac_range", frames.GetMaxValue());
    PutExact("attr.frames_acquired", frames.GetAcquiredFrameCount());
    Put("attr.scan_direction", frames.GetScanDirection() == ScanDirection::BottomUp ? 0 : 1);
}

DataInfo ClassicAttributes::Describe(std::string_view name) const {
    DataInfo info;
    std::uint64_t bytesInMemory = 0;
    if (name == names::surface) {
        info = {.type = ElementDataType::DoubleMatrix, .dataWindow = GetWindow("cn_"), .elementSize = sizeof noPhase};
        bytesInMemory = sizeof(double);
    } else if (name == names::intensity) {
        info = {.type = ElementDataType::IntMatrix, .dataWindow = GetWindow("ac_"), .elementSize = sizeof noIntensity};
        bytesInMemory = sizeof(std::int32_t);
    } else {
        info = {.type = ElementDataType::Frames,
                .dataWindow = GetWindow("ac_"),
                .frameCount = Get<int>("ac_n_buckets"),
                .elementSize = sizeof noIntensity};
        // Either number may be 0 in a header: a range of 0 is taken as 16 bits, and an acquired
        // count of 0 as the number of stored frames.
        const int range = Get<int>("ac_range");
        const int acquired = Get<int>("attr.frames_acquired");
        info.frames = {range > 0 ? ResolutionFor(range) : ElementRes::Resolution16,
                       Get<int>("attr.scan_direction") == 0 ? ScanDirection::BottomUp : ScanDirection::TopDown,
                       acquired > 0 ? acquired : info.frameCount};
        // A frame value takes two bytes in the file, but one byte in memory if 8 bits hold it: a
        // range of 254 gives 1, a range of 1022 gives 2.
        bytesInMemory = info.frames.resolution == ElementRes::Resolution8 ? 1 : 2;
    }
    info.fileDataSize = info.BytesAt(info.elementSize);
    info.memoryDataSize = info.BytesAt(bytesInMemory);
    return info;
}

bool ClassicAttributes::IsLocked(std::string_view name) const {
    return name == "Wavelength" && IsHeaderInFile() && GetDataInfo(names::surface);
}

}  // namespace Vosk::Dodivizod::Storage::Classic
