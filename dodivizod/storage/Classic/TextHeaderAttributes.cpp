/*
 * Gives headers that are written as text the classic fields and finds their blocks. `ReadHeader`
 * parses the lines, has `FindBlocks` locate the data and then records whether text follows and
 * where the file ends. `DescribeText` relies on these two records, so it gives a full answer only
 * after `ReadHeader` is done.
 */
#include "dodivizod/storage/Classic/TextHeaderAttributes.h"

#include "dodivizod/storage/Classic/DisplayAttributes.h"

namespace Vosk::Dodivizod::Storage::Classic {
namespace {

constexpr std::size_t textImageSize = 4116;

}  // namespace

// `versions_` is a span, so the formats it views must outlive this object.
TextHeaderAttributes::TextHeaderAttributes(const Access& access, const HeaderTables& tables,
                                           std::span<const TextFormat> versions)
    : ClassicAttributes(access, tables, textImageSize), versions_(versions) {}

HeaderTables TextHeaderAttributes::MakeTables(std::span<const TextFormat> versions,
                                              std::span<const layout::Field> fields,
                                              std::span<const layout::Display> displayNames) {
    // The last version supplies the field map, so `versions` must not be empty.
    HeaderTables tables{MakeTextHeaderMap(versions.back()), FieldTable(CommonDisplayNames())};
    tables.fields.AddAll(fields);
    tables.displayNames.AddAll(displayNames);
    return tables;
}

std::optional<DataInfo> TextHeaderAttributes::DescribeText(DataInfo info, DataInfo::Form form, std::uint64_t position,
                                                           std::uint64_t size, bool holdsValues) const {
    if (size == 0) {
        if (!holdsValues) return std::nullopt;
        // The block's length is unknown here, so it is taken to reach to the end of the file.
        if (textBehindBlocks_) size = fileEnd_ - position;
    }
    // The header gives the item no cells, yet values were found: it is reported with a memory size
    // of 0 and marked, not dropped.
    if (info.BytesAt(1) == 0) {
        if (!holdsValues) return std::nullopt;
        info.valuesBeyondHeader = true;
        info.memoryDataSize = 0;
    }
    info.valuesBeyondHeader = info.valuesBeyondHeader || textBehindBlocks_;
    info.form = form;
    info.dataPosition = position;
    info.fileDataSize = size;
    return info;
}

std::uint64_t TextHeaderAttributes::ReadHeader(const File& file, std::uint64_t offset) {
    TextReader reader(file, offset);
    ReadHeaderLines(reader, versions_, *this);
    // The size must be taken before `FindBlocks` gets the reader and may move it past the header.
    const std::uint64_t size = reader.Position() - offset;
    FindBlocks(reader, file);
    textBehindBlocks_ = reader.SkipWhitespace();
    fileEnd_ = file.Size();
    return size;
}

}  // namespace Vosk::Dodivizod::Storage::Classic
