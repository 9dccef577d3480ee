/*
 * Turns the rows of the formats' constant tables into named entries, and looks names up without
 * building a string, as the map's comparison is transparent.
 */
#include "dodivizod/storage/FixedHeader/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage {

void FieldTable::Add(const layout::Field& row) {
    HeaderFieldInfo field{row.type.type, row.offset, row.type.length, row.flags, {}};
    if (row.type.elements == 0) return Add(row.name, field);
    // A row "gain" of 3 floats at offset 100 becomes "gain[0]" at 100, "gain[1]" at 104 and
    // "gain[2]" at 108.
    for (std::size_t i = 0; i < row.type.elements; ++i, field.offset += sizeof(float)) {
        Add(std::string(row.name) + "[" + std::to_string(i) + "]", field);
    }
}

void FieldTable::Add(const layout::Display& row) {
    Add(row.name, {.type = row.type, .aliasName = std::string(row.target), .custom = row.custom});
}

const HeaderFieldInfo* FieldTable::Find(std::string_view name) const {
    const auto found = fields_.find(name);
    return found != fields_.end() ? &found->second : nullptr;
}

}  // namespace Vosk::Dodivizod::Storage
