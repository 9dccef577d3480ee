#include "dodivizod/storage/Ascii/AsciiDataAttributes.h"

#include "dodivizod/storage/Core/Names.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"

namespace Vosk::Dodivizod::Storage::Ascii {
namespace {

using namespace layout;

constexpr auto ownFields = std::to_array<Field>({
    {phaseBlock.offset, 4082, UInt64, Protected},
    {intensityBlock.offset, 4090, UInt64, Protected},
    {phaseBlock.size, 4098, UInt64, Protected},
    {intensityBlock.size, 4106, UInt64, Protected},
});

constexpr auto ownDisplayNames = std::to_array<Display>({
    {"_PhaseOffset", UInt64, phaseBlock.offset},
    {"_IntensityOffset", UInt64, intensityBlock.offset},
    {"_PhaseSize", UInt64, phaseBlock.size},
    {"_IntensitySize", UInt64, intensityBlock.size},
});

}  // namespace

AsciiDataAttributes::AsciiDataAttributes(const Access& access) : TextHeaderAttributes(access, Tables(), asciiVersions) {
    // Where the blocks lie, and the step of the stored heights.
    FixOnceInFile(std::to_array<std::string_view>(
        {phaseBlock.offset, phaseBlock.size, intensityBlock.offset, intensityBlock.size, "attr.phase_res"}));
}

const HeaderTables& AsciiDataAttributes::Tables() {
    static const HeaderTables tables = MakeTables(asciiVersions, ownFields, ownDisplayNames);
    return tables;
}

std::optional<DataInfo> AsciiDataAttributes::GetDataInfo(std::string_view name) const {
    const bool surface = name == names::surface;
    const Block& block = surface ? phaseBlock : intensityBlock;
    if (GetSize(block.size) == 0 || (!surface && GetSize("ac_n_buckets") == 0)) return std::nullopt;

    std::optional<DataInfo> info = DescribeText(name, DataInfo::Form::Text, GetSize(block.offset), GetSize(block.size));
    if (info) info->frames.scanDirection = ScanDirection::TopDown;  // No line records it.
    return info;
}

void AsciiDataAttributes::CompleteUpdate() {
    // The text keeps six digits of these, and a large count has ten: the counts must be of the size that a reader
    // finds.
    for (const char* const field : {"attr.wavelength_in", "attr.intf_scale_factor", "attr.obliquity_factor"})
        Put(field, AsReadBack(FormatGeneral(Get<double>(field))));
}

void AsciiDataAttributes::PutBlock(const Block& block, std::uint64_t start, std::uint64_t end) {
    Put(block.offset, start);
    Put(block.size, end - start);
}

void AsciiDataAttributes::FindBlocks(TextReader& reader, std::uint64_t /*fileSize*/) {
    for (const Block& block : {intensityBlock, phaseBlock}) {
        const std::uint64_t start = reader.Position();
        const std::optional<std::uint64_t> end = reader.FindMarkLine(Classic::closingMark);
        if (!end) throw Failure(StatusCode::ShortRead);
        PutBlock(block, start, *end);
    }
}

}  // namespace Vosk::Dodivizod::Storage::Ascii
