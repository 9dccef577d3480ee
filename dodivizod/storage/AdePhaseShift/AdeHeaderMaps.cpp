/*
 * Builds the table that says where each header field lies in the memory image, which type it has
 * and under which names it is shown. The build puts "id" first, then walks AdeRecords in order and
 * gives each field the next place, so the image size is both the running offset and the final
 * total. Display names refer to fields by name, so they must match the names given here. The table
 * is built once and shared as a constant.
 */
#include "dodivizod/storage/AdePhaseShift/AdeHeaderMaps.h"

#include <algorithm>
#include <array>

#include "dodivizod/storage/AdePhaseShift/AdeRecords.h"
#include "dodivizod/storage/FixedHeader/CustomAttributes.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {
namespace {

using namespace layout;

// Append compares whole names with this list and sets the Protected flag on a match.
constexpr auto protectedFields =
    std::to_array<std::string_view>({"id", "xOffset", "yOffset", "width", "height", "wavelength", "dataScaleFactor"});

// Neither can be set.
constexpr CustomAttribute cameraSize{GetPixels<>};
constexpr CustomAttribute fiducialCount{GetTargetField};
constexpr CustomAttribute micrometers{GetLength<Unit::MicroMeters>, SetLength<Unit::MicroMeters>};

// clang-format off
constexpr auto ownDisplayNames = std::to_array<Display>({
    {"Camera Height", NumberWithUnit, "totalRows",    &cameraSize},
    {"Camera Width",  NumberWithUnit, "totalColumns", &cameraSize},
    {"Comment",       String,         "comment"},
    {"Wavelength",    NumberWithUnit, "wavelength",   &micrometers},
});
// clang-format on

constexpr int fiducialsPerSet = 4;

std::string SetCountField(char set) { return set + std::string("Fids.count"); }

// Must yield the same names as the fiducial case of Append, which is why both go through
// FiducialField.
std::string SetPointField(char set, char axis, int point) {
    return FiducialField(set + std::string("Fids"), axis == 'X' ? 'x' : 'y', point);
}

/// Gives a field the next free place in the image. Every number gets room for the widest.
void Append(AdeHeaderLayout& header, std::string_view name, FieldType type) {
    const bool isProtected = std::ranges::find(protectedFields, name) != protectedFields.end();
    header.tables.fields.Add(Field{name, header.imageSize, type, isProtected ? Protected : 0});
    // A type shorter than 4 bytes still takes 4, and a longer one takes its own length, so offsets
    // need not be multiples of 4.
    header.imageSize += std::max(type.length, sizeof(float));
}

void Append(AdeHeaderLayout& header, const RecordField& field) {
    switch (field.kind) {
        case RecordField::Int8: return Append(header, field.name, Int8);
        case RecordField::Int16: return Append(header, field.name, Int16);
        case RecordField::Float: return Append(header, field.name, Float);
        case RecordField::CountedText:
        case RecordField::FixedText:
            return Append(header, field.name, Chars(static_cast<std::size_t>(field.capacity) + 1));
        // A capacity of 4 gives ten fields: two numbers, then x and y point by point. The file
        // holds all x before all y, which does no harm because the stream finds fields by name.
        case RecordField::Fiducials:
            Append(header, std::string(field.name) + ".count", Int16);
            Append(header, std::string(field.name) + ".autoPositioning", Int16);
            for (int point = 0; point < field.capacity; ++point) {
                for (const char axis : {'x', 'y'}) Append(header, FiducialField(field.name, axis, point), Float);
            }
    }
}

AdeHeaderLayout BuildAdeHeaderMaps() {
    AdeHeaderLayout header;
    // Belongs to no record, so it is added by hand.
    Append(header, "id", Int16);
    for (const Record& record : AdeRecords()) {
        for (const RecordField& field : record.fields) Append(header, field);
    }
    header.tables.displayNames.AddAll(ownDisplayNames);
    AddFiducialEditorNames(header.tables.displayNames, fiducialsPerSet, fiducialCount, SetCountField, SetPointField);
    return header;
}

}  // namespace

const AdeHeaderLayout& AdeHeaderMaps() {
    // Built on the first call, which the language makes safe across threads, and kept until the
    // program ends, so the reference stays valid.
    static const AdeHeaderLayout header = BuildAdeHeaderMaps();
    return header;
}

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
