#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dodivizod/storage/Classic/ClassicAttributes.h"
#include "dodivizod/storage/Classic/TextHeaderLines.h"

namespace Vosk::Dodivizod::Storage::Classic {

/// The header of an XYZ or ASCII file. It is written once, in the format's last version, and never changed there.
class TextHeaderAttributes : public ClassicAttributes {
protected:
    /// `versions` is a constant table.
    TextHeaderAttributes(const Access& access, const HeaderTables& tables, std::span<const TextFormat> versions);

    /// The tables of a format that has further fields and display names of its own. No line carries those fields; they
    /// lie in the image's spare bytes, behind the classic fields.
    static HeaderTables MakeTables(std::span<const TextFormat> versions, std::span<const layout::Field> fields,
                                   std::span<const layout::Display> displayNames);

    /// `info` for values of the `form` that take `size` bytes from `position` on. Nothing for an empty block or a
    /// window without cells, which leave no values to read, unless `holdsValues`: then the item is offered, and its
    /// read refuses the values that the header does not give. Every item of a file with text behind its blocks is
    /// refused so; an empty block that is offered for that text alone is taken to run to the end of the file.
    std::optional<DataInfo> DescribeText(DataInfo info, DataInfo::Form form, std::uint64_t position, std::uint64_t size,
                                         bool holdsValues) const;

    /// Whether anything but white space stands behind the line that closes the last block. The format allows nothing
    /// there, so it is values that a closing line too many cut off from their block, or damage.
    bool HasTextBehindBlocks() const { return textBehindBlocks_; }

    /// Enters where the values lie. `reader` stands behind the header, in `file`, and is left behind the line that
    /// closes the last block, or at the end of the file where none does.
    virtual void FindBlocks(TextReader& reader, const File& file) = 0;

private:
    std::uint64_t ReadHeader(const File& file, std::uint64_t offset) final;
    std::string WriteHeader() const final { return FormatHeaderLines(versions_.back(), *this); }

    std::span<const TextFormat> versions_;
    bool textBehindBlocks_ = false;
    std::uint64_t fileEnd_ = 0;
};

}  // namespace Vosk::Dodivizod::Storage::Classic
