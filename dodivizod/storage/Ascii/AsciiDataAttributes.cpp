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

DataInfo AsciiDataAttributes::Shape(std::string_view name) const {
    DataInfo info = Describe(name);
    if (name == names::intensity && GetSize("ac_n_buckets") == 0) info.frameCount = 0;
    return info;
}

std::optional<DataInfo> AsciiDataAttributes::GetDataInfo(std::string_view name) const {
    const std::size_t index = name == names::surface ? 1 : 0;
    const Block& block = blocks[index];
    // Text behind the blocks stands where the last block's values would go on, so that item is offered to refuse it.
    // A block of nothing but white space holds no value, and leaves the item absent.
    const bool holdsValues = valuesBeyondHeader_[index] || (index + 1 == blocks.size() && HasTextBehindBlocks());
    std::optional<DataInfo> info =
        DescribeText(Shape(name), DataInfo::Form::Text, GetSize(block.offset), GetSize(block.size), holdsValues);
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

void AsciiDataAttributes::FindBlocks(TextReader& reader, const File& file) {
    for (const Block& block : blocks) {
        const std::uint64_t start = reader.Position();
        const std::optional<std::uint64_t> end = reader.FindMarkLine(Classic::closingMark);
        if (!end) throw Failure(StatusCode::ShortRead, "The file ends before the line that closes a block");
        PutBlock(block, start, *end);
    }
    // The read of an item that the header gives values counts what its block holds. For one that the header gives
    // none there is no such read, so its block is looked at here; the look ends at the first word.
    valuesBeyondHeader_ = {};
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const std::uint64_t start = GetSize(blocks[index].offset);
        const std::uint64_t end = start + GetSize(blocks[index].size);
        if (end == start || Shape(index == 0 ? names::intensity : names::surface).BytesAt(1) > 0) continue;
        TextReader words(file, start);
        valuesBeyondHeader_[index] = words.SkipWhitespace() && words.Position() < end;
    }
}

}  // namespace Vosk::Dodivizod::Storage::Ascii
