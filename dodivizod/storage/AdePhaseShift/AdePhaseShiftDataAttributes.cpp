#include "dodivizod/storage/AdePhaseShift/AdePhaseShiftDataAttributes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "dodivizod/storage/AdePhaseShift/AdeHeaderMaps.h"
#include "dodivizod/storage/AdePhaseShift/AdeHeaderStream.h"
#include "dodivizod/storage/AdePhaseShift/AdeRecords.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"
#include "dodivizod/storage/FixedHeader/TimeStamp.h"
#include "dodivizod/storage/Platform/LocalTime.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {
namespace {

template <class T>
struct Default {
    std::string_view field;
    T value;
};

// clang-format off
constexpr auto defaultNumbers = std::to_array<Default<double>>({
    {"id", defaultId},
    {"wedge", 0.5}, {"testWedge", 0.5}, {"wavelength", 0.6328}, {"newWavelength", 0.6328},
    {"dimDistance", 232}, {"itFidIndex", 1}, {"centerFidIndex", 5},
    {"dataScaleFactor", 1}, {"segmentCount", 1}, {"dataType", 1}, {"xFrameScale", 0.9622},
    {"maximumFrame", 8}, {"displayRows", 482}, {"totalRows", 512}, {"totalColumns", 656},
    {"actSft", 8233}, {"numFrms", 8238},
});
constexpr auto defaultTexts = std::to_array<Default<const char*>>({
    {"dimLabel", "mm"},
    {"field1Name", "Title"}, {"field2Name", "Operator"}, {"field3Name", "Customer"}, {"field4Name", "Part ID"},
});
// clang-format on

/// The fields by which the stored bytes divide into samples and rows and find their place in the window, and the
/// counts to a wave by which a sample becomes a height.
constexpr auto shapeFields =
    std::to_array<std::string_view>({"xOffset", "yOffset", "width", "height", "dataType", "dataScaleFactor"});

/// Three numbers of two digits each, as in "14:05:00".
std::string JoinPairs(std::array<int, 3> numbers, char separator) {
    std::string text;
    for (const int number : numbers) {
        if (!text.empty()) text += separator;
        text += std::to_string(100 + number % 100).substr(1);
    }
    return text;
}

/// The counts to a wave that put the larger extreme, in waves, at `highestCount` or one further below zero.
double ScaleFactorFor(double peak, double valley, double highestCount) {
    if (peak == 0.0 && valley == 0.0) return 1.0;
    const double byValley = -(highestCount + 1) / valley;
    // A peak that is almost as large would be rounded onto the no-data code. The margin covers the float's error.
    const bool valleyDecides = -valley > peak && peak * byValley < highestCount + 0.49;
    const double factor =
        std::min<double>(valleyDecides ? byValley : highestCount / peak, std::numeric_limits<float>::max());
    // The field holds no larger factor, so a surface that stays below half a count under it would be stored as
    // zeros.
    const double largest = std::max(peak, -valley);
    if (largest * factor < 0.5)
        throw Failure(StatusCode::WriteFailed, "No scale fits a height of " + FormatGeneral(largest) + " waves");
    return factor;
}

}  // namespace

using Header = AdePhaseShiftDataAttributes;

Header::AdePhaseShiftDataAttributes(const Access& access)
    : FixedHeaderDataAttributes(access, AdeHeaderMaps().tables, AdeHeaderMaps().imageSize) {
    FixOnceInFile(shapeFields);
    for (const auto& [field, value] : defaultNumbers) Put(field, value);
    for (const auto& [field, value] : defaultTexts) Put(field, std::string(value));
    const LocalTime now = ToLocalTime(CurrentTimeStamp().time).value_or(LocalTime());
    Put("time", JoinPairs({now.hour, now.minute, now.second}, ':'));
    Put("date", JoinPairs({now.month, now.day, now.year}, '-'));
}

std::optional<DataInfo> Header::GetDataInfo(std::string_view name) const {
    if (name != names::surface) return std::nullopt;
    DataInfo info{.type = ElementDataType::DoubleMatrix,
                  .dataWindow = {Get<int>("yOffset"), Get<int>("xOffset"), Get<int>("width"), Get<int>("height")},
                  .elementSize = SampleSize(),
                  .dataPosition = HeaderEnd()};
    if (info.elementSize == 0) throw Failure(StatusCode::NotPresent, "Unknown data type in header");
    info.fileDataSize = info.BytesAt(info.elementSize);
    info.memoryDataSize = info.BytesAt(sizeof(double));
    return info;
}

Window2D Header::GetCameraWindow() const { return {0, 0, Get<int>("width"), Get<int>("height")}; }

void Header::SetCameraWindow(const Window2D& window) {
    if (Window2D(0, 0, window.Width(), window.Height()) != GetCameraWindow()) RequireNewHeader();
    RequireFits("width", window.Width());
    RequireFits("height", window.Height());
    Set("width", window.Width());
    Set("height", window.Height());
}

std::unique_ptr<UnitConverter> Header::MakeConverter(Scale scale) const {
    if (scale != Scale::Height) return FixedHeaderDataAttributes::MakeConverter(scale);
    const auto micrometers = Get<double>("wavelength");
    return std::make_unique<HeightConverter>(
        Unit::Waves, micrometers > 0.0 ? micrometers * 1e-6 : HeightConverter::InvalidWaveLength);
}

void Header::UpdateHeaderFromSurface(const DoubleMatrix2D& surface, const PeakValley& extremes) {
    PutExact("xOffset", surface.ColumnStart());
    PutExact("yOffset", surface.RowStart());
    PutExact("width", surface.Width());
    PutExact("height", surface.Height());
    PutFactor("wavelength", RequireHeightConverter(surface).GetWaveLength() * 1e6);

    // 32-bit samples get the range of 16-bit ones.
    const auto waves = [&](double height) {
        return surface.GetZUnitManager().ConvertFromBaseUnit(height, Unit::Waves);
    };
    PutFactor("dataScaleFactor",
              ScaleFactorFor(waves(extremes.peak), waves(extremes.valley), SampleSize() == 1 ? 126 : 32766));
}

std::uint64_t Header::ReadHeader(const File& file, std::uint64_t offset) { return ReadAdeHeader(*this, file, offset); }

std::string Header::WriteHeader() const {
    if (SampleSize() == 0) throw Failure(StatusCode::WriteFailed, "Unknown dataType value");
    return WriteAdeHeader(*this, HeaderOffset());
}

Failure Header::HeaderWriteFailure(std::uint64_t written) const {
    return AdeHeaderWriteFailure(*this, HeaderOffset(), written);
}

std::uint64_t Header::GetElementEnd(const File& /*file*/) const {
    return HeaderEnd() + GetDataInfo(names::surface).value().fileDataSize;
}

bool Header::PrepareHeaderWithoutData() {
    // A camera window that the host has set would claim a block that is not there.
    Put("width", 0);
    Put("height", 0);
    return true;
}

std::uint64_t Header::SampleSize() const {
    switch (Get<int>("dataType")) {
        case 0: return 1;
        case 1: return 2;
        case 4: return 4;
        default: return 0;
    }
}

void Header::PutFactor(std::string_view field, double value) {
    Put(field, value);
    if (!std::isnormal(Get<float>(field))) throw DoesNotFit(field, FormatGeneral(value));
}

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
