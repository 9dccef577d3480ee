#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The layout of a header in the file: tagged records in a fixed order, little-endian and without padding. The reader,
// the writer and the table of field names all follow this one description.
namespace Vosk::Dodivizod::Storage::AdePhaseShift {

struct RecordField {
    enum Kind {
        Int8,
        Int16,
        Float,
        /// A length byte and that many characters.
        CountedText,
        /// Always `capacity` characters.
        FixedText,
        /// A 16-bit count. If that is positive: a 16-bit positioning mode, that many X floats and that many Y floats.
        Fiducials,
    };

    std::string_view name;
    Kind kind;
    /// The characters or points that it can hold.
    int capacity = 0;
};

struct Record {
    enum Kind {
        /// The fields follow the 16-bit tag.
        Plain,
        /// A mark and the payload's size come first, so that a reader can pass over what it does not know.
        Extensible,
    };

    std::int16_t tag;
    Kind kind;
    std::initializer_list<RecordField> fields;
};

/// The records that every header has. Any number of unknown, extensible ones may follow, and then the end tag.
std::span<const Record> AdeRecords();

inline constexpr std::uint16_t tagMark = 0xCCAA;
inline constexpr std::int16_t endTag = 301;

/// A file, but no further header in it, begins with a 16-bit id.
inline constexpr std::int16_t defaultId = 1111;
constexpr bool IsKnownId(int id) { return id == defaultId || (id >= 1121 && id <= 1125); }

/// The field of one coordinate in a table of fiducials, such as "aFids.x[2]".
std::string FiducialField(std::string_view table, char axis, int point);

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
