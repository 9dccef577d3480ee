/*
 * Describes the text header of a point list file: its own fields, the surface it offers and the
 * unit of its heights. On reading, `FindBlocks` measures what follows the header and notes whether
 * points are there, and `GetDataInfo` passes both on. On writing, the size arrives through
 * `PutPointListSize` instead.
 */
#include "dodivizod/storage/Xyz/XyzDataAttributes.h"

#include "dodivizod/storage/Core/Names.h"

namespace Vosk::Dodivizod::Storage::Xyz {
namespace {

using namespace layout;

constexpr std::string_view pointListSize = "cn_n_bytes";
constexpr std::string_view compact = "attr.spare[1320]";

constexpr auto ownFields = std::to_array<Field>({
    {pointListSize, 4104, UInt64, Hidden | Protected},
    {compact, 4112, Int16},
});
constexpr auto ownDisplayNames = std::to_array<Display>({{"Compact", UInt8, compact}});

}  // namespace

XyzDataAttributes::XyzDataAttributes(const Access& access) : TextHeaderAttributes(access, Tables(), xyzVersions) {}

const HeaderTables& XyzDataAttributes::Tables() {
    static const HeaderTables tables = MakeTables(xyzVersions, ownFields, ownDisplayNames);
    return tables;
}

std::optional<DataInfo> XyzDataAttributes::GetDataInfo(std::string_view name) const {
    if (name != names::surface) return std::nullopt;
    return DescribeText(Describe(name), DataInfo::Form::Sparse, HeaderEnd(), GetSize(pointListSize),
                        holdsPoints_ || HasTextBehindBlocks());
}

std::optional<XyzDataAttributes::Scale> XyzDataAttributes::GetZScale(std::string_view name) const {
    return name == names::surface ? std::optional(Scale::Height) : std::nullopt;
}

// Keeps the wavelength and the factors of the inherited converter and replaces only its unit. A
// null converter, or one that is no `HeightConverter`, makes the cast give null and is returned as
// it came.
std::unique_ptr<UnitConverter> XyzDataAttributes::MakeConverter(Scale scale) const {
    std::unique_ptr<UnitConverter> classic = ClassicAttributes::MakeConverter(scale);
    const auto* const counts = dynamic_cast<const HeightConverter*>(classic.get());
    if (counts == nullptr) return classic;
    return std::make_unique<HeightConverter>(Unit::MicroMeters, counts->GetWaveLength(), counts->GetIntfScaleFactor(),
                                             counts->GetObliquityFactor());
}

bool XyzDataAttributes::IsCompact() const { return Get<std::uint8_t>(compact) != 0; }

void XyzDataAttributes::PutPointListSize(std::uint64_t size) { Put(pointListSize, size); }

void XyzDataAttributes::FindBlocks(TextReader& reader, const File& file) {
    // Counts from the end of the header to the end of the file, closing line included.
    PutPointListSize(file.Size() - reader.Position());
    // What the list holds matters only to a header without a grid, whose read would pass every point over.
    TextReader points(file, reader.Position());
    // Looked at through the second reader, so that `reader` keeps its place for the search that
    // follows.
    holdsPoints_ = points.SkipWhitespace() && !points.Lookahead().starts_with(Classic::closingMark);
    reader.FindMarkLine(Classic::closingMark);
}

}  // namespace Vosk::Dodivizod::Storage::Xyz
