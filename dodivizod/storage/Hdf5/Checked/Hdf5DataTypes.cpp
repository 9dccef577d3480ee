/*
 * Builds the HDF5 datatypes for numbers, texts and records, and recognises them in a file. Each
 * named type exists twice: a memory type that mirrors the C++ struct, and a file type that starts
 * as its copy. `AdoptCommittedType` can replace the file type by the file's own definition, and
 * `Classify` then compares with that one. `NamedType`, `typeNames` and both arrays share one
 * order, so they must change together.
 */
#include "dodivizod/storage/Hdf5/Checked/Hdf5DataTypes.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "dodivizod/storage/Core/ByteOrder.h"
#include "dodivizod/storage/Hdf5/Checked/TypeChecks.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr StatusCode failed = StatusCode::General;

// In the order of `NamedType`.
constexpr auto typeNames = std::to_array<std::string_view>({
    "ASCII String - V1",
    "UTF-8 String - V1",
    "MetaDataInfo - V1",
    "UnitConverter - V1",
    "UnitNumber - V1",
    "Window2D - V1",
    "Time-Date",
});

struct Member {
    const char* name;
    std::size_t offset;
    hid_t type;
};

Handle MakeCompound(std::size_t size, std::initializer_list<Member> members) {
    Handle compound(Call(failed, H5Tcreate, H5T_COMPOUND, size));
    // The library copies the member type into the compound, so the caller may close its own handle
    // afterwards.
    for (const Member& member : members) Call(failed, H5Tinsert, *compound, member.name, member.offset, member.type);
    return compound;
}

Handle MakeString(H5T_cset_t characterSet) {
    Handle string(Call(failed, H5Tcopy, H5T_C_S1));
    // The length is variable, so in memory such a string is a `const char*`.
    Call(failed, H5Tset_size, *string, H5T_VARIABLE);
    Call(failed, H5Tset_cset, *string, characterSet);
    return string;
}

// Builds a type out of those before it in `NamedType`: the records with texts need `AsciiString`,
// and `UnitNumber` contains `UnitConverter`. Moving an enumerator ahead of what it needs would
// build it from a type that does not exist yet.
Handle MakeMemoryType(NamedType type, const Hdf5DataTypes& earlier) {
    // Used by the compound types alone; while the first type is being made there is nothing here
    // yet.
    const hid_t text = earlier.MemoryType(NamedType::AsciiString);
    switch (type) {
        case NamedType::AsciiString: return MakeString(H5T_CSET_ASCII);
        case NamedType::Utf8String: return MakeString(H5T_CSET_UTF8);
        case NamedType::MetaDataInfo:
            return MakeCompound(sizeof(Hdf5MetaDataInfoV1),
                                {{"Source", offsetof(Hdf5MetaDataInfoV1, source), text},
                                 {"Link", offsetof(Hdf5MetaDataInfoV1, link), text},
                                 {"Destination", offsetof(Hdf5MetaDataInfoV1, destination), text}});
        case NamedType::UnitConverter: {
            const Handle list(Call(failed, H5Tvlen_create, H5T_IEEE_F64LE));
            return MakeCompound(sizeof(Hdf5UnitConverterV1),
                                {{"Category", offsetof(Hdf5UnitConverterV1, category), text},
                                 {"BaseUnit", offsetof(Hdf5UnitConverterV1, baseUnit), text},
                                 {"Parameters", offsetof(Hdf5UnitConverterV1, parameters), *list}});
        }
        case NamedType::UnitNumber:
            return MakeCompound(
                sizeof(Hdf5UnitNumberV1),
                {{"Converter", offsetof(Hdf5UnitNumberV1, converter), earlier.MemoryType(NamedType::UnitConverter)},
                 {"Value", offsetof(Hdf5UnitNumberV1, value), H5T_IEEE_F64LE}});
        case NamedType::Window2D:
            return MakeCompound(sizeof(Hdf5Window2DV1),
                                {{"RowStart", offsetof(Hdf5Window2DV1, rowStart), H5T_STD_I32LE},
                                 {"ColumnStart", offsetof(Hdf5Window2DV1, columnStart), H5T_STD_I32LE},
                                 {"Width", offsetof(Hdf5Window2DV1, width), H5T_STD_I32LE},
                                 {"Height", offsetof(Hdf5Window2DV1, height), H5T_STD_I32LE}});
        case NamedType::TimeDate:
            return MakeCompound(sizeof(TimeStampRecord),
                                {{"time", offsetof(TimeStampRecord, time), H5T_STD_I64LE},
                                 {"millitm", offsetof(TimeStampRecord, millitm), H5T_STD_U16LE},
                                 {"timezone", offsetof(TimeStampRecord, timezone), H5T_STD_I16LE},
                                 {"dstflag", offsetof(TimeStampRecord, dstflag), H5T_STD_I16LE}});
    }
    return {};
}

}  // namespace

// The results are the library's predefined types, which the caller must not close. A type that is
// no number gives an invalid identifier.
hid_t NumberType(AttributeType type) {
    switch (type) {
        case AttributeType::Int8: return H5T_STD_I8LE;
        case AttributeType::Int16: return H5T_STD_I16LE;
        case AttributeType::Int32: return H5T_STD_I32LE;
        case AttributeType::Int64: return H5T_STD_I64LE;
        case AttributeType::UInt8: return H5T_STD_U8LE;
        case AttributeType::UInt16: return H5T_STD_U16LE;
        case AttributeType::UInt32: return H5T_STD_U32LE;
        case AttributeType::UInt64: return H5T_STD_U64LE;
        case AttributeType::Float: return H5T_IEEE_F32LE;
        case AttributeType::Double: return H5T_IEEE_F64LE;
        default: return H5I_INVALID_HID;
    }
}

Hdf5DataTypes::Hdf5DataTypes() {
    // Ascending order matters, since `MakeMemoryType` looks up the earlier entries through
    // `*this`.
    for (std::size_t i = 0; i < count; ++i) {
        memoryTypes_[i] = MakeMemoryType(static_cast<NamedType>(i), *this);
        // A copy, because the file type may be packed or replaced while the memory type has to
        // keep matching the struct. For the time stamp, packing leaves 8 + 2 + 2 + 2 = 14 bytes.
        fileTypes_[i] = Handle(Call(failed, H5Tcopy, *memoryTypes_[i]));
    }
    // The only record with padding, which the file does not hold.
    Call(failed, H5Tpack, FileType(NamedType::TimeDate));
}

bool Hdf5DataTypes::IsTypeName(std::string_view name) { return std::ranges::count(typeNames, name) > 0; }

void Hdf5DataTypes::AdoptCommittedType(std::string_view name, Handle type) {
    // The position in `typeNames` is the index into both arrays: "UTF-8 String - V1" gives 1. An
    // unknown name gives 7, one past the end, and `at` throws.
    const auto index = static_cast<std::size_t>(std::ranges::find(typeNames, name) - typeNames.begin());
    const hid_t own = *memoryTypes_.at(index);
    // The character set is compared separately so that an ASCII definition cannot stand in for the
    // UTF-8 type. A definition that is turned down is closed with `type`, and the present file
    // type stays.
    if (HoldSameValues(own, *type) && CharacterSetOf(own) == CharacterSetOf(*type)) fileTypes_[index] = std::move(type);
}

AttributeType Hdf5DataTypes::Classify(hid_t type) const {
    // A new number type has to lie between these two codes and have a case in `NumberType` to be
    // found here.
    for (std::uint32_t code = AttributeType::Int8; code <= AttributeType::Double; ++code) {
        if (AreEqual(type, NumberType(static_cast<AttributeType>(code)))) return static_cast<AttributeType>(code);
    }
    // To the library's equality, the two string types are one.
    if (CharacterSetOf(type) == H5T_CSET_ASCII) return AttributeType::String;
    if (CharacterSetOf(type) == H5T_CSET_UTF8) return AttributeType::WideString;
    // Compared with the file type, so that values stored with an adopted definition are
    // recognised.
    if (AreEqual(type, FileType(NamedType::UnitNumber))) return AttributeType::NumberWithUnit;
    if (AreEqual(type, FileType(NamedType::Window2D))) return AttributeType::Window;
    if (AreEqual(type, FileType(NamedType::TimeDate))) return AttributeType::TimeStamp;
    // This also covers `MetaDataInfo` and `UnitConverter`, which are named types but no attribute
    // values.
    return AttributeType::None;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
