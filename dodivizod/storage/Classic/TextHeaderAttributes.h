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

    /// `Describe` for values of the `form` that take `size` bytes from `position` on. Nothing for a window without
    /// cells, which leaves no values to read, unless `holdsValues`: then the item is offered, and its read refuses
    /// the values that the header does not give.
    std::optional<DataInfo> DescribeText(std::string_view name, DataInfo::Form form, std::uint64_t position,
                                         std::uint64_t size, bool holdsValues) const;

    /// Enters where the values lie. `reader` stands behind the header, in `file`.
    virtual void FindBlocks(TextReader& reader, const File& file) = 0;

private:
    std::uint64_t ReadHeader(const File& file, std::uint64_t offset) final;
    std::string WriteHeader() const final { return FormatHeaderLines(versions_.back(), *this); }

    std::span<const TextFormat> versions_;
};

}  // namespace Vosk::Dodivizod::Storage::Classic
