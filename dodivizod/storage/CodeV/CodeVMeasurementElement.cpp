#include "dodivizod/storage/CodeV/CodeVMeasurementElement.h"

#include <algorithm>
#include <string_view>

namespace Vosk::Dodivizod::Storage::CodeV {
namespace {

constexpr int countWidth = 8;
constexpr int countsPerLine = 10;

/// Follows the widths of the counts in a text: the characters from the end of the count or the line before to the
/// end of the count itself. A writer that pads counts into columns gives every count one width, and some of them
/// more blanks before them than a count needs to stand apart. One separator, a blank or a tab, is what a writer puts
/// before a count that it does not pad, at the start of a line as well as between counts; only more than one is
/// padding. This module's writer puts at least two before each of its counts, which are at most six wide in columns
/// of eight.
class CountWidths {
public:
    /// False once two counts before the last have different widths.
    bool Take(std::string_view text) {
        for (const char c : text) {
            if (!IsSpace(c)) {
                if (!inCount_) padded_ = padded_ || width_ > 1;
                inCount_ = true;
                ++width_;
                continue;
            }
            if (inCount_) {
                if (common_ != 0 && common_ != width_) return false;
                common_ = width_;
                inCount_ = false;
                width_ = 0;
            }
            if (IsLineEnd(c)) {
                width_ = 0;
            } else {
                ++width_;
            }
        }
        return true;
    }

    /// Whether a count before the last one had a width of its own to be held against it.
    bool HasCommonWidth() const { return common_ != 0; }
    /// Whether the text ends inside a count that is narrower than those before it.
    bool EndsNarrower() const { return inCount_ && width_ < common_; }
    /// Whether the text ends inside a count that is narrower than the columns into which the others are padded.
    bool ShowsCut() const { return padded_ && HasCommonWidth() && EndsNarrower(); }

private:
    std::size_t common_ = 0;
    std::size_t width_ = 0;
    bool inCount_ = false;
    bool padded_ = false;
};

/// Nothing marks the end of the grid, and its last line end may be left out, so a file that is cut inside its last
/// count still ends with a count, and reads whole. It shows the cut only where the counts are padded into columns of
/// one width and the last one is narrower. Counts that are not padded, counts of several widths, or a lone count
/// have no column to be held against: "10 20 30 5" is a whole grid.
///
/// The end of the file mostly settles it: a last count as wide as those just before it was not cut, and neither was
/// one among counts of several widths. Only a narrower one asks for the widths of all the others.
bool EndsInsideLastCount(const File& file, const DataInfo& info) {
    // Many lines of counts, so that the widths of those before the last are seen.
    constexpr std::uint64_t tailSize = 4096;
    const std::uint64_t size = file.Size();
    const std::uint64_t tailStart = size - std::min(size - info.dataPosition, tailSize);
    TextReader tailReader(file, tailStart);
    std::string_view tail = tailReader.Lookahead();
    if (tail.empty() || IsSpace(tail.back())) return false;
    if (tailStart != info.dataPosition) {
        // The count that stands at the start of a line has its whole width ahead.
        const std::size_t lineEnd = tail.find_first_of("\r\n");
        tail.remove_prefix(lineEnd == std::string_view::npos ? tail.size() : lineEnd);
    }
    CountWidths near;
    if (!near.Take(tail)) return false;
    if (tailStart == info.dataPosition) return near.ShowsCut();
    if (near.HasCommonWidth() && !near.EndsNarrower()) return false;

    CountWidths all;
    TextReader reader(file, info.dataPosition);
    for (std::string_view text = reader.Lookahead(); !text.empty(); text = reader.Lookahead()) {
        if (!all.Take(text)) return false;
        reader.Advance(text.size());
    }
    return all.ShowsCut();
}

bool GivesNoDataToAValidPoint(const ScaleAndRound<std::int64_t>& rule, const DoubleMatrix2D& surface) {
    if (rule.storedNoData < -largestCount || rule.storedNoData > largestCount) return false;
    const auto collides = [&](double height) {
        return surface.IsDataValid(height) && rule(height) == rule.storedNoData;
    };
    return std::ranges::any_of(surface.Values(), collides);
}

}  // namespace

void CodeVMeasurementElement::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    const double factor = WantsStoredNumbers(read.target) ? read.scale : read.scale / Header().Get<double>("scale");
    TextReader rest = read.FromText<std::int64_t>(
        ScaleUnlessNoData<std::int64_t>{Header().Get<std::int64_t>("noData"), factor, read.target.NoData()});
    if (rest.SkipWhitespace()) throw Failure(StatusCode::ReadFailed, "There was more data than expected");
    if (EndsInsideLastCount(read.file, read.info))
        throw Failure(StatusCode::ShortRead,
                      "The file ends inside its last count, which is narrower than the columns of the others");
}

void CodeVMeasurementElement::UpdateHeader(const MeasurementData& data) {
    const DoubleMatrix2D& surface = *data.surface;
    const PeakValley extremes = PeakValley::Calculate(surface);
    Header().UpdateHeaderFromSurface(surface, extremes);

    const ScaleAndRound<std::int64_t> rule = CountRule(surface);
    RequireStorable(names::surface, extremes, rule, -largestCount, largestCount);
    if (GivesNoDataToAValidPoint(rule, surface)) Header().Put("noData", ParameterLine::defaultNoData);
}

void CodeVMeasurementElement::WriteBlocks(const MeasurementData& data, OutputStream& out) {
    const ScaleAndRound<std::int64_t> rule = CountRule(*data.surface);
    int inLine = 0;
    for (const double height : data.surface->Values()) {
        // The first column is always blank, so a no-data count of any length stands apart from its neighbour.
        out.Write(" ");
        out.WriteInteger(rule(height), countWidth - 1);
        if (++inLine < countsPerLine) continue;
        out.Write(lineEnd);
        inLine = 0;
    }
    Header().SetDataSize(out.Position() - Header().HeaderEnd());
}

ScaleAndRound<std::int64_t> CodeVMeasurementElement::CountRule(const DoubleMatrix2D& surface) const {
    return {GetWriteScale(names::surface, surface) * Header().Get<double>("scale"),
            Header().Get<std::int64_t>("noData")};
}

}  // namespace Vosk::Dodivizod::Storage::CodeV
