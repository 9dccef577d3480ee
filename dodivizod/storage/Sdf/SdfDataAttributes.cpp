#include "dodivizod/storage/Sdf/SdfDataAttributes.h"

#include <array>
#include <cmath>

#include "dodivizod/storage/FixedHeader/CustomAttributes.h"
#include "dodivizod/storage/FixedHeader/TimeStamp.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"
#include "dodivizod/storage/Platform/LocalTime.h"
#include "dodivizod/storage/Sdf/SdfDate.h"

namespace Vosk::Dodivizod::Storage::Sdf {
namespace {

using namespace layout;

constexpr std::size_t imageSize = 104;
constexpr auto fields = std::to_array<Field>({
    {"version", 0, Chars(8)},
    {"manufacID", 8, Chars(longestManufacturer + 1)},
    {"compression", 19, UInt8},
    {"dataType", 20, UInt8},
    {"checkType", 21, UInt8},
    {"createDate", 24, TimeStamp},
    {"modDate", 40, TimeStamp},
    {"width", 56, Int32, Protected},
    {"height", 60, Int32, Protected},
    {"xScale", 64, Double, Protected},
    {"yScale", 72, Double, Protected},
    {"zScale", 80, Double, Protected},
    {"zResolution", 88, Double},
});
constexpr auto alternate = std::to_array<Field>({{"inputWavelength", 96, Double}});

constexpr CustomAttribute xPixels{.get = GetPixels<FixedHeaderDataAttributes::Scale::X>, .numberIsField = false};
constexpr CustomAttribute yPixels{.get = GetPixels<FixedHeaderDataAttributes::Scale::Y>, .numberIsField = false};
constexpr auto displayNames = std::to_array<Display>({
    {"Camera Height", NumberWithUnit, "height", &yPixels},
    {"Camera Width", NumberWithUnit, "width", &xPixels},
    {"Time Stamp", TimeStamp, "createDate"},
});

const HeaderTables& Tables() {
    static const HeaderTables tables{FieldTable(fields), FieldTable(displayNames), FieldTable(alternate)};
    return tables;
}

/// 0 when the axis has none.
double LateralResolution(const UnitManager& axis) {
    const auto* const lateral = dynamic_cast<const LateralConverter*>(axis.GetConverter());
    const double meters = lateral != nullptr ? lateral->GetLateralRes() : 0.0;
    if (!std::isfinite(meters)) throw Failure(StatusCode::WriteFailed, "The lateral resolution is not finite");
    return meters;
}

/// This moment as the time that a date's text gives back, so that a new header can be written at any moment: in the
/// second pass through an hour that the clock repeats, the first pass.
TimeStampRecord Now() {
    const TimeStampRecord now = CurrentTimeStamp();
    const std::optional<LocalTime> local = ToLocalTime(now.time);
    const std::optional<TimeStampRecord> shown = local ? StampOfLocalDate(*local) : std::nullopt;
    return shown.value_or(now);
}

}  // namespace

SdfDataAttributes::SdfDataAttributes(const Access& access)
    : GridTextAttributes(access, Tables(), imageSize, {"width", "height"}) {
    // The metres to a stored number.
    FixOnceInFile(std::to_array<std::string_view>({"zScale"}));
    const TimeStampRecord now = Now();
    Put("manufacID", std::string("Vosk"));
    Put("createDate", now);
    Put("modDate", now);
    Put("zScale", 1.0);
    Put("dataType", 7);
}

std::unique_ptr<UnitConverter> SdfDataAttributes::MakeConverter(Scale scale) const {
    if (scale != Scale::Height)
        return std::make_unique<LateralConverter>(Get<double>(scale == Scale::Y ? "yScale" : "xScale"));
    const auto wavelength = Get<double>("inputWavelength");
    return std::make_unique<HeightConverter>(Unit::Meters,
                                             wavelength > 0.0 ? wavelength : DataFilerFactory::defaultWavelength);
}

void SdfDataAttributes::UpdateHeaderFromSurface(const DoubleMatrix2D& surface) {
    PutGrid(surface);
    Put("xScale", LateralResolution(surface.GetXUnitManager()));
    Put("yScale", LateralResolution(surface.GetYUnitManager()));
    Put("zScale", AsReadBack(FormatGeneral(surface.GetZUnitManager().GetSlopeFromBaseUnit(Unit::Meters))));
}

void SdfDataAttributes::PrepareFieldWrite(std::string_view name, const HeaderFieldInfo& /*field*/,
                                          const AttributeValue& value) {
    // A date that no text gives back, such as one of the second pass through the hour that the clock repeats, would
    // fail the write and lose the measurement with it; so it is refused here, as the other formats refuse it.
    const auto* const stamp = std::get_if<TimeStampRecord>(&value);
    if (stamp != nullptr && !FormatSdfDate(*stamp)) throw DoesNotFit(name, "The time " + std::to_string(stamp->time));
}

double SdfDataAttributes::RequireZScale() const {
    const auto scale = Get<double>("zScale");
    if (scale == 0.0 || !std::isfinite(scale))
        throw Failure(StatusCode::UnsuitableConverter, "The Z scale is " + FormatGeneral(scale));
    return scale;
}

}  // namespace Vosk::Dodivizod::Storage::Sdf
