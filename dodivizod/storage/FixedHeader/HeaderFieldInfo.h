#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "dodivizod/storage/Core/AttributeValue.h"

namespace Vosk::Dodivizod::Storage {

class FixedHeaderDataAttributes;

/// How a display attribute is computed from a header's fields, and stored back into them. `field` is the target
/// that its table entry names.
struct CustomAttribute {
    /// A value of the entry's type, or absence. An empty text counts as absent.
    AttributeValue (*get)(const FixedHeaderDataAttributes& header, std::string_view field);
    /// Gets a value of the entry's type, or any number for a numeric entry. Null when it cannot be set.
    void (*set)(FixedHeaderDataAttributes& header, std::string_view field, const AttributeValue& value) = nullptr;
    /// Whether a numeric getter on an entry that is no number answers the target field.
    bool numberIsField = true;
};

/// One name of a fixed header: a stored field, an alias of one, or a custom attribute.
struct HeaderFieldInfo {
    enum Flag : unsigned {
        BigEndian = 1,
        /// It describes the stored data, so a property bag never sets it.
        Protected = 2,
        /// A text of any length, kept beside the image's bytes; the offset only tells such texts apart.
        StringObject = 4,
        /// The format uses it, but the host does not see it.
        Hidden = 8,
    };

    AttributeType type = AttributeType::None;
    std::size_t offset = 0;
    /// The bytes of a character array, its terminating NUL included.
    std::size_t length = 0;
    unsigned flags = 0;
    /// The target of an alias or custom attribute; empty for a stored field.
    std::string aliasName;
    const CustomAttribute* custom = nullptr;

    bool Has(Flag flag) const { return (flags & flag) != 0; }
    bool IsCustom() const { return custom != nullptr; }
    bool IsAlias() const { return !IsCustom() && !aliasName.empty(); }
};

/// The vocabulary of the formats' constant tables.
namespace layout {

using AttributeTypes::Double;
using AttributeTypes::Float;
using AttributeTypes::Int16;
using AttributeTypes::Int32;
using AttributeTypes::Int64;
using AttributeTypes::Int8;
using AttributeTypes::NumberWithUnit;
using AttributeTypes::String;
using AttributeTypes::TimeStamp;
using AttributeTypes::UInt16;
using AttributeTypes::UInt32;
using AttributeTypes::UInt64;
using AttributeTypes::UInt8;
inline constexpr unsigned BigEndian = HeaderFieldInfo::BigEndian;
inline constexpr unsigned Protected = HeaderFieldInfo::Protected;
inline constexpr unsigned StringObject = HeaderFieldInfo::StringObject;
inline constexpr unsigned Hidden = HeaderFieldInfo::Hidden;

struct FieldType {
    constexpr FieldType(AttributeType valueType) : type(valueType) {}  // NOLINT(google-explicit-constructor)

    AttributeType type;
    std::size_t length = 0;
    std::size_t elements = 0;
};

/// A character array of `length` bytes.
constexpr FieldType Chars(std::size_t length) {
    FieldType chars(String);
    chars.length = length;
    return chars;
}

/// Floats that follow each other, named "name[0]" and so on.
constexpr FieldType Floats(std::size_t elements) {
    FieldType floats(Float);
    floats.elements = elements;
    return floats;
}

struct Field {
    std::string_view name;
    std::size_t offset;
    FieldType type;
    unsigned flags = 0;
};

/// A display name: an alias of `target`, or, with `custom`, computed from it.
struct Display {
    std::string_view name;
    AttributeType type;
    std::string_view target;
    const CustomAttribute* custom = nullptr;
};

}  // namespace layout

/// The names of a header, matched exactly and kept in byte order. Each is built once and then only read.
class FieldTable {
public:
    using Map = std::map<std::string, HeaderFieldInfo, std::less<>>;

    FieldTable() = default;
    explicit FieldTable(std::span<const layout::Field> rows) { AddAll(rows); }
    explicit FieldTable(std::span<const layout::Display> rows) { AddAll(rows); }

    /// A name that is there already is replaced.
    void Add(const layout::Field& row);
    void Add(const layout::Display& row);
    void Add(std::string_view name, const HeaderFieldInfo& field) { fields_[std::string(name)] = field; }
    template <class Rows>
    void AddAll(const Rows& rows) {
        for (const auto& row : rows) Add(row);
    }

    /// Null for an unknown name.
    const HeaderFieldInfo* Find(std::string_view name) const;
    Map::const_iterator begin() const { return fields_.begin(); }
    Map::const_iterator end() const { return fields_.end(); }

private:
    Map fields_;
};

/// The tables of one kind of header.
struct HeaderTables {
    FieldTable fields;
    FieldTable displayNames{};
    /// Settings that steer reading and are never stored; only `SetAttributes` reaches them.
    FieldTable alternate{};
};

}  // namespace Vosk::Dodivizod::Storage
