#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dodivizod/storage/Core/AttributeValue.h"
#include "dodivizod/storage/Hdf5/Checked/Library.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

// The records as the library reads and writes them. They own nothing.

struct Hdf5MetaDataInfoV1 {
    const char* source;
    const char* link;
    const char* destination;
};

struct Hdf5UnitConverterV1 {
    const char* category;
    const char* baseUnit;
    hvl_t parameters;
};

struct Hdf5UnitNumberV1 {
    Hdf5UnitConverterV1 converter;
    double value;
};

struct Hdf5Window2DV1 {
    std::int32_t rowStart;
    std::int32_t columnStart;
    std::int32_t width;
    std::int32_t height;
};

/// The types that have a name, under which a file may hold a definition of its own.
enum class NamedType { AsciiString, Utf8String, MetaDataInfo, UnitConverter, UnitNumber, Window2D, TimeDate };

/// The little-endian type of a number, in the file and in memory alike.
hid_t NumberType(AttributeType type);

template <class T>
hid_t NumberType() {
    return NumberType(TypeOf(AttributeValue(T{})));
}

/// The datatypes of one open file, which the `ContainerFile` owns.
class Hdf5DataTypes {
public:
    Hdf5DataTypes();

    /// Whether `name` is the name of one of the types.
    static bool IsTypeName(std::string_view name);
    /// Uses the file's own definition of the type `name` from now on, unless values would not survive it.
    void AdoptCommittedType(std::string_view name, Handle type);

    hid_t MemoryType(NamedType type) const { return *memoryTypes_[static_cast<std::size_t>(type)]; }
    hid_t FileType(NamedType type) const { return *fileTypes_[static_cast<std::size_t>(type)]; }

    /// The type of an attribute that is stored as `type`; `None` when there is no such attribute type.
    AttributeType Classify(hid_t type) const;

private:
    static constexpr std::size_t count = static_cast<std::size_t>(NamedType::TimeDate) + 1;

    std::array<Handle, count> memoryTypes_;
    std::array<Handle, count> fileTypes_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
