/*
 * Reads and writes a surface as lines of column, row and height, ended by a closing line. Reading
 * fills the matrix with no data, then lets `FindPoint` and `PointFields` take one line after
 * another until the closing mark. Writing checks the units, tests that the scaled extremes are
 * finite, and puts out the points row by row. The size of the list goes into the header after the
 * last line.
 */
#include "dodivizod/storage/Xyz/XyzMeasurementElement.h"

#include <array>
#include <cmath>
#include <limits>

namespace Vosk::Dodivizod::Storage::Xyz {
namespace {

constexpr std::string_view noDataText = "No Data";
constexpr int heightDigits = 8;

/// Passes line ends; false at the closing line.
bool FindPoint(TextReader& reader) {
    std::string_view text = reader.Lookahead();
    for (; !text.empty() && IsLineEnd(text.front()); text = reader.Lookahead()) reader.Advance(1);
    // The end of the file answers true as well: the point that is then tried has no column and
    // fails, so a list without its closing line is refused.
    return !text.starts_with(Classic::closingMark);
}

/// Takes the fields of one point off the reader. Each fails with `InvalidContent`.
class PointFields {
public:
    // The fields are taken from a view of at most `longestLine` characters. The reader itself
    // stays put until `LineEnd`, so `Refuse` reports the offset where the point begins.
    explicit PointFields(TextReader& reader)
        : reader_(reader), text_(reader.Lookahead().substr(0, TextReader::longestLine)), size_(text_.size()) {}

    std::int64_t Coordinate() {
        const std::optional<int> coordinate = ConsumeNumber<int>(text_);
        // White space must follow, since a number at the very end of the view may have been cut.
        // From "12 7 0.5" the first call gives 12 and leaves "7 0.5".
        if (!coordinate || text_.empty() || !IsSpace(text_.front())) Refuse();
        text_.remove_prefix(1);
        return *coordinate;
    }

    /// NaN for no data.
    double Height() {
        // The parser also accepts "nan", which then counts as no data.
        if (const std::optional<double> height = ConsumeNumber<double>(text_)) return *height;
        text_ = TrimLeadingWhitespace(text_);
        if (!EqualsIgnoringCase(text_.substr(0, noDataText.size()), noDataText)) Refuse();
        text_.remove_prefix(noDataText.size());
        return std::numeric_limits<double>::quiet_NaN();
    }

    /// A height that was cut short is still a number, so only its line's end makes it valid.
    void LineEnd() {
        for (; text_.empty() || !IsLineEnd(text_.front()); text_.remove_prefix(1)) {
            if (text_.empty() || !IsSpace(text_.front())) Refuse();
        }
        // Adds one for the line end itself: of 50 characters in view with 38 left, the reader
        // moves 13. A second line end character is left to `FindPoint`.
        reader_.Advance(size_ - text_.size() + 1);
    }

private:
    [[noreturn]] void Refuse() const {
        throw Failure(StatusCode::InvalidContent,
                      "The point list is damaged or ends early at offset " + std::to_string(reader_.Position()));
    }

    TextReader& reader_;
    std::string_view text_;
    std::size_t size_;
};

}  // namespace

// Flattened, since calls into the number parser would cost more than the parsing.
[[gnu::flatten]] void XyzMeasurementElement::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    DoubleMatrix2D& surface = read.target;
    // Points that the list leaves out keep this value.
    surface.SetAll(surface.NoData());
    TextReader reader(read.file, read.info.dataPosition);
    while (FindPoint(reader)) {
        PointFields point(reader);
        // Each call takes the next field, so these statements must stay in the order of the line.
        // Column 12 in a window that starts at 10 gives index 2.
        const std::int64_t column = point.Coordinate() - surface.ColumnStart();
        const std::int64_t row = point.Coordinate() - surface.RowStart();
        const double height = point.Height() * read.scale;
        point.LineEnd();
        // A point outside the window is dropped, though its line had to be valid. Of two points at
        // one place the later wins.
        if (column >= 0 && column < surface.Width() && row >= 0 && row < surface.Height())
            surface[row][column] = std::isnan(height) ? surface.NoData() : HeightOrInfinity(height);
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
    if (!AllFinite(std::array{HeightOrInfinity(extremes.peak * scale), HeightOrInfinity(extremes.valley * scale)}))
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
            // A reader gets the same surface back, as it starts from no data everywhere.
            if (compact && surface.IsNoData(height)) continue;
            out.WriteInteger(surface.ColumnStart() + column);
            out.Write(rowText);
            if (surface.IsNoData(height)) {
                out.Write(noDataText);
            } else {
                out.WriteGeneral(height * scale, heightDigits);
            }
            out.Write(lineEnd);
        }
    }
    out.Write(Classic::closingLine);
    // The length is known only now, and includes the closing line as it does in `FindBlocks`.
    Header().PutPointListSize(out.Position() - start);
}

}  // namespace Vosk::Dodivizod::Storage::Xyz
