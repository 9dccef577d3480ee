/*
 * Moves a surface between memory and the decimal text behind an SDF header, written one number to
 * a line with the delimiter last. For a read, `MatchUnits` works out a factor from the stored
 * numbers to the units asked for, and `ReadDataWindow` scales the numbers and checks how the text
 * ends. For a write, `UpdateHeader` must run before `WriteBlocks`, because it sets the Z scale by
 * which `WriteFactor` divides.
 */
#include "dodivizod/storage/Sdf/SdfMeasurementElement.h"

#include <algorithm>
#include <cmath>

namespace Vosk::Dodivizod::Storage::Sdf {
namespace {

constexpr int decimals = 15;

/// An axis of one point needs no spacing, so it fits a lateral converter of any unit even when it has none.
LateralConverter StoredAxis(const UnitConverter& stored, int points, const UnitManager& requested) {
    const bool fitsAnyUnit = points == 1 && requested.GetType() == UnitConverter::LateralCat;
    return LateralConverter(stored.GetParameter(0), (fitsAnyUnit ? *requested.GetConverter() : stored).GetUnit());
}

void VerifyDataEnd(TextReader& rest) {
    rest.TryReadNumber<double>();  // One surplus number is tolerated.
    const std::string word = rest.ReadWord();
    if (word.empty()) throw Failure(StatusCode::ReadFailed, "Failed to read the end data seperator");
    // For a grid of four values, a fifth number passes, but a sixth is taken for this word and
    // refused.
    if (word != delimiter) throw Failure(StatusCode::ReadFailed, "There was more data than expected");
}

}  // namespace

double SdfMeasurementElement::MatchUnits(AxisUnits& matrix, const StoredUnits& stored) const {
    // Stored numbers need no Z scale, so they can be read even from a file whose scale is 0.
    const double zScale = WantsStoredNumbers(matrix) ? 1.0 : Header().RequireZScale();
    const Window2D grid = Header().GetCameraWindow();
    return zScale *
           MatchUnitConverters(matrix, {StoredAxis(stored.x, grid.Width(), matrix.GetXUnitManager()),
                                        StoredAxis(stored.y, grid.Height(), matrix.GetYUnitManager()), stored.z});
}

void SdfMeasurementElement::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    TextReader rest =
        read.FromText<double>([scale = read.scale](double number) { return HeightOrInfinity(number * scale); });
    VerifyDataEnd(rest);
}

void SdfMeasurementElement::ValidateForWrite(const MeasurementData& data) const {
    const DoubleMatrix2D& surface = RequireSurface(data);
    if (!surface.GetZUnitManager().IsUnitValid(Unit::Meters))
        throw Failure(StatusCode::UnsuitableConverter, "Meters unit is not supported on source data");
    RequireLateralAxes(surface);
    if (std::ranges::any_of(surface.Values(), [&](double height) { return surface.IsNoData(height); }))
        throw Failure(StatusCode::WriteFailed, "SDF data files do not support No Data values");
}

void SdfMeasurementElement::UpdateHeader(const MeasurementData& data) {
    Header().UpdateHeaderFromSurface(*data.surface);
    const PeakValley extremes = PeakValley::Calculate(*data.surface);
    // The larger of the peak and the negated valley is the greatest magnitude, so one product
    // answers for all heights: a peak of 3 and a valley of -8 give 8. The header comes first,
    // since the factor depends on its new Z scale.
    if (!std::isfinite(HeightOrInfinity(std::max(extremes.peak, -extremes.valley) * WriteFactor(*data.surface))))
        throw Failure(StatusCode::WriteFailed, "A value of Surface would be stored as infinity");
}

void SdfMeasurementElement::WriteBlocks(const MeasurementData& data, OutputStream& out) {
    const double factor = WriteFactor(*data.surface);
    for (const double height : data.surface->Values()) {
        out.WriteFixed(height * factor, decimals);
        out.Write(lineEnd);
    }
    out.Write(delimiter);
    out.Write(lineEnd);
    // The size includes the closing delimiter line, as it does when `ReadHeader` sets it.
    Header().SetDataSize(out.Position() - Header().HeaderEnd());
}

double SdfMeasurementElement::WriteFactor(const DoubleMatrix2D& surface) const {
    const double zScale = Header().RequireZScale();
    // With a Z scale of 1e-6, a height of 2e-6 metres is stored as 2.
    return GetWriteScale(names::surface, surface) / zScale;
}

}  // namespace Vosk::Dodivizod::Storage::Sdf
