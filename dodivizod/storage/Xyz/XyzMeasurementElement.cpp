#include "dodivizod/storage/Xyz/XyzMeasurementElement.h"

#include <cmath>
#include <limits>

namespace Vosk::Dodivizod::Storage::Xyz {
namespace {

constexpr std::string_view noDataText = "No Data";
constexpr int heightDigits = 8;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

[[noreturn]] void RefusePoint(const TextReader& reader) {
    throw Failure(StatusCode::InvalidContent,
                  "The point list is damaged or ends early at offset " + std::to_string(reader.Position()));
}

/// Passes line ends; false at the closing line.
bool FindPoint(TextReader& reader) {
    std::string_view text = reader.Lookahead();
    for (; !text.empty() && IsLineEnd(text.front()); text = reader.Lookahead()) reader.Advance(1);
    return !text.starts_with(Classic::closingMark);
}

int ReadCoordinate(TextReader& reader) {
    const std::optional<int> coordinate = reader.TryReadNumber<int>();
    if (!coordinate) RefusePoint(reader);
    return *coordinate;
}

/// NaN for no data. The line must end behind it, since a number that was cut short is still a number.
double ReadHeight(TextReader& reader) {
    reader.SkipWhitespace();
    const std::string_view text = reader.Lookahead().substr(0, TextReader::longestLine);
    std::string_view rest = text;
    const std::optional<double> height = ConsumeNumber<double>(rest);
    if (!height) {
        if (!EqualsIgnoringCase(rest.substr(0, noDataText.size()), noDataText)) RefusePoint(reader);
        rest.remove_prefix(noDataText.size());
    }
    while (!rest.empty() && !IsLineEnd(rest.front()) && IsSpace(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || !IsLineEnd(rest.front())) RefusePoint(reader);
    reader.Advance(text.size() - rest.size() + 1);
    return height.value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

void XyzMeasurementElement::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    DoubleMatrix2D& surface = read.target;
    surface.SetAll(surface.NoData());
    TextReader reader(read.file, read.info.dataPosition);
    while (FindPoint(reader)) {
        const std::int64_t column = std::int64_t{ReadCoordinate(reader)} - surface.ColumnStart();
        const std::int64_t row = std::int64_t{ReadCoordinate(reader)} - surface.RowStart();
        const double height = ReadHeight(reader) * read.scale;
        if (column >= 0 && column < surface.Width() && row >= 0 && row < surface.Height())
            surface[row][column] = surface.IsDataValid(height) ? height : surface.NoData();
    }
}

void XyzMeasurementElement::ValidateForWrite(const MeasurementData& data) const {
    if (!RequireHeightConverter(RequireSurface(data)).IsUnitValid(Unit::MicroMeters))
        throw Failure(StatusCode::UnsuitableConverter, "MicroMeters unit is not supported on source data");
    RequireLateralAxes(*data.surface);
}

void XyzMeasurementElement::UpdateHeader(const MeasurementData& data) {
    Header().UpdateHeaderFromSurface(data.surface);
    const double scale = GetWriteScale(names::surface, *data.surface);
    const PeakValley extremes = PeakValley::Calculate(*data.surface);
    if (!std::isfinite(extremes.peak * scale) || !std::isfinite(extremes.valley * scale))
        throw Failure(StatusCode::WriteFailed, "A value of Surface is no finite number of micrometers");
}

void XyzMeasurementElement::WriteBlocks(const MeasurementData& data, OutputStream& out) {
    const DoubleMatrix2D& surface = *data.surface;
    const double scale = GetWriteScale(names::surface, surface);
    const bool compact = Header().IsCompact();
    const std::uint64_t start = out.Position();

    for (int row = 0; row < surface.Height(); ++row) {
        const std::string rowText = ' ' + std::to_string(surface.RowStart() + row) + ' ';
        for (int column = 0; column < surface.Width(); ++column) {
            const double height = surface[row][column];
            if (compact && surface.IsNoData(height)) continue;
            out.WriteInteger(surface.ColumnStart() + column);
            out.Write(rowText);
            if (surface.IsNoData(height)) {
                out.Write(noDataText);
            } else {
                out.WriteGeneral(height * scale, heightDigits);
            }
            out.Write(Classic::lineEnd);
        }
    }
    out.Write(Classic::closingLine);
    Header().PutPointListSize(out.Position() - start);
}

}  // namespace Vosk::Dodivizod::Storage::Xyz
