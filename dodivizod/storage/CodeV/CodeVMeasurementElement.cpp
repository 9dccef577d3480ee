#include "dodivizod/storage/CodeV/CodeVMeasurementElement.h"

#include <algorithm>

namespace Vosk::Dodivizod::Storage::CodeV {
namespace {

constexpr int countWidth = 8;
constexpr int countsPerLine = 10;

/// Nothing marks the end of the grid, so a file that is cut inside its last count still ends with a number. It shows
/// where the counts stand in the written columns: the last one begins in its place, right behind the count before
/// it, and stops short of its end. A lone count has no such neighbour, and any width is valid for it.
bool EndsInsideLastCount(const File& file, const DataInfo& info) {
    const std::uint64_t before = info.dataWindow.CellCount() - 1;
    if (before == 0) return false;
    const std::uint64_t place = info.dataPosition + before * countWidth + before / countsPerLine * lineEnd.size();
    TextReader reader(file, place - 1);
    const std::string_view tail = reader.Lookahead();
    if (tail.empty() || tail.size() > countWidth || tail.front() == ' ') return false;
    const std::string_view field = tail.substr(1);
    const std::string_view digits = TrimLeadingWhitespace(field);
    return field.starts_with("  ") && !digits.empty() && std::ranges::none_of(digits, IsSpace);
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
    if (EndsInsideLastCount(read.file, read.info)) throw Failure(StatusCode::ShortRead);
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
