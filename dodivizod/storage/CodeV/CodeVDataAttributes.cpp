/*
 * Holds the fields of a CODE V header and converts them to text and back. ReadHeader fills them
 * from the comment lines, the title and the parameter line, and counts the rest of the file as
 * data. Before writing, UpdateHeaderFromSurface enters the grid, wavelength and scale, which
 * WriteHeader then prints. Wavelength and scale are first rounded to what their printed text gives
 * back, so counts made with them agree with the file.
 */
#include "dodivizod/storage/CodeV/CodeVDataAttributes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dodivizod/storage/FixedHeader/CustomAttributes.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::CodeV {
namespace {

using namespace layout;

// The last field, `internalScale`, begins at 48 and takes 8 bytes. The 0 and 1 of the two strings
// are not byte offsets, as `sizeX` lies at byte 0.
constexpr std::size_t imageSize = 56;
constexpr auto fields = std::to_array<Field>({
    {"comment", 0, String, StringObject},
    {"title", 1, String, StringObject},
    {"sizeX", 0, Int32, Protected},
    {"sizeY", 4, Int32, Protected},
    {"type", 8, Int32},
    {"fileSize", 12, Int32},
    {"wavelength", 16, Double, Protected},
    {"scale", 24, Double, Protected},
    {"noData", 32, Int64},
    {"memorySize", 40, Int64, Protected},
    {"internalScale", 48, Double, Protected},
});

constexpr CustomAttribute pixels{.get = GetPixels<>, .numberIsField = false};
constexpr auto displayNames = std::to_array<Display>({
    {"Camera Height", NumberWithUnit, "sizeY", &pixels},
    {"Camera Width", NumberWithUnit, "sizeX", &pixels},
    {"Comment", String, "comment"},
    {"Title", String, "title"},
    {"CodeV Type", Int32, "type"},
});

// Built at the first call and shared by all headers of this type.
const HeaderTables& Tables() {
    static const HeaderTables tables{FieldTable(fields), FieldTable(displayNames)};
    return tables;
}

/// The scale, as it will be read back, for a surface that reaches `waves` from zero.
double ChooseScale(double waves) {
    if (!(waves > 0.0)) return 1.0;  // A flat surface, or one without data.
    // Aims at 32766 counts, one below the limit, to leave room for rounding: 0.5 waves give a
    // scale of 65532.
    const double ideal = (largestCount - 1) / waves;
    // A surface so small that no number reaches it would be stored as zeros.
    if (std::isinf(ideal))
        throw Failure(StatusCode::WriteFailed, "No scale fits a height of " + FormatGeneral(waves) + " waves");

    const auto printed = [](double scale) { return AsReadBack(FormatFixed(scale, ParameterLine::scaleDecimals)); };
    // Were three decimals printed, 1000000 waves would give 0.032766, printed as 0.033, which
    // reaches 33000 counts. One step down, 0.032 reaches 32000 and fits.
    double scale = printed(ideal);
    // Of a small scale few digits are left, and rounding them up may overshoot.
    if (scale * waves > largestCount) scale = printed(scale - std::pow(10.0, -ParameterLine::scaleDecimals));
    // For a very high surface the scale may print as zero, which would turn every height into
    // count 0 and leave nothing to divide by on reading.
    if (!(scale > 0.0))
        throw Failure(StatusCode::WriteFailed, "No scale fits a height of " + FormatGeneral(waves) + " waves");
    return scale;
}

}  // namespace

CodeVDataAttributes::CodeVDataAttributes(const Access& access)
    : GridTextAttributes(access, Tables(), imageSize, {"sizeX", "sizeY"}) {
    // The counts to a wave, and the count that tells points without data from the others.
    FixOnceInFile(std::to_array<std::string_view>({"scale", "noData"}));
    Put("title", std::string("KestovanX"));
    // Gives the six parameter fields the values of a default ParameterLine.
    PutParameters({});
}

std::unique_ptr<UnitConverter> CodeVDataAttributes::MakeConverter(Scale scale) const {
    if (scale != Scale::Height) return std::make_unique<LateralConverter>();
    // The field holds micrometers: 0.5 becomes 5e-7 meters.
    const double meters = Get<double>("wavelength") * 1e-6;
    return std::make_unique<HeightConverter>(Unit::Waves, meters > 0.0 ? meters : HeightConverter::InvalidWaveLength);
}

void CodeVDataAttributes::UpdateHeaderFromSurface(const DoubleMatrix2D& surface, const PeakValley& extremes) {
    // The grid comes first, because PutMemorySize counts the cells of the header's own window.
    PutGrid(surface);
    PutMemorySize();

    const HeightConverter& height = RequireHeightConverter(surface);
    const double micrometers = AsReadBack(FormatGeneral(height.GetWaveLength() * 1e6));
    // Tests the rounded number, since that is what the file will hold. Zero, subnormal, infinite
    // and NaN values are refused before wavelength or scale is entered.
    if (!std::isnormal(micrometers))
        throw Failure(StatusCode::UnsuitableConverter, "The wavelength is not valid on the source data");
    const double toWaves = height.GetSlopeFromBaseUnit(Unit::Waves);
    // The extreme farther from zero decides, so both fit. A peak of 0.2 and a valley of -0.5 waves
    // give 65532, hence about 13106 and -32766 counts.
    const double scale = ChooseScale(std::max(std::abs(extremes.peak), std::abs(extremes.valley)) * toWaves);
    Put("wavelength", micrometers);
    Put("scale", scale);
    // Counts to one base unit of height, where `scale` is counts to one wave.
    Put("internalScale", toWaves * scale);
}

std::uint64_t CodeVDataAttributes::ReadHeader(const File& file, std::uint64_t offset) {
    constexpr std::size_t anyLength = std::string::npos;
    TextReader reader(file, offset);
    std::string comment;
    while (reader.Lookahead().starts_with(commentMark)) {
        reader.Advance(1);
        comment.append(reader.RequireLine(anyLength)).push_back('\n');
    }
    // Line ends only join the lines: "!a" and "!b" become "a", a line feed and "b".
    if (!comment.empty()) comment.pop_back();
    Put("comment", std::move(comment));
    Put("title", reader.RequireLine(anyLength));
    PutParameters(ParameterLine::Parse(reader.RequireLine(ParameterLine::longest)));

    const std::uint64_t dataSize = file.Size() - reader.Position();
    SetDataSize(dataSize);
    Put("fileSize", dataSize);
    // Needs the sizes that PutParameters has just entered.
    PutMemorySize();
    return reader.Position() - offset;
}

std::string CodeVDataAttributes::WriteHeader() const {
    // Even an empty comment writes one line with the mark alone, which ReadHeader turns back into
    // an empty comment.
    std::string header(1, commentMark);
    for (const char c : Get<std::string>("comment")) {
        if (c == '\r') throw Failure(StatusCode::WriteFailed, "The comment must not hold a carriage return");
        if (c == '\n') {
            header.append(lineEnd).push_back(commentMark);
        } else {
            header.push_back(c);
        }
    }
    const auto title = Get<std::string>("title");
    // ReadHeader would take a title that begins with the mark for another comment line, and the
    // parameter line for the title.
    if (title.starts_with(commentMark) || std::ranges::any_of(title, IsLineEnd))
        throw Failure(StatusCode::WriteFailed, "The title must be one line that does not begin with '!'");
    return header.append(lineEnd).append(title).append(lineEnd).append(GetParameters().Format()).append(lineEnd);
}

ParameterLine CodeVDataAttributes::GetParameters() const {
    // Filled by position, so this order must follow the members of ParameterLine; two swapped
    // sizes would still compile.
    return {Get<std::int32_t>("sizeX"), Get<std::int32_t>("sizeY"), Get<std::int32_t>("type"),
            Get<double>("wavelength"),  Get<double>("scale"),       Get<std::int64_t>("noData")};
}

void CodeVDataAttributes::PutParameters(const ParameterLine& parameters) {
    Put("sizeX", parameters.sizeX);
    Put("sizeY", parameters.sizeY);
    Put("type", parameters.type);
    Put("wavelength", parameters.wavelength);
    Put("scale", parameters.scale);
    Put("noData", parameters.noData);
}

// The size as doubles in memory, not as text in the file: 100 by 50 cells take 40000 bytes.
void CodeVDataAttributes::PutMemorySize() { Put("memorySize", GetCameraWindow().CellCount() * sizeof(double)); }

}  // namespace Vosk::Dodivizod::Storage::CodeV
