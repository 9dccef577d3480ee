#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dodivizod/storage/Core/AttributeValue.h"
#include "dodivizod/storage/Core/UnitConverterRecord.h"
#include "dodivizod/storage/Hdf5/Checked/Hdf5DataTypes.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

class ContainerFile;

/// Reads and writes the HDF5 attributes of one group or dataset, which must stay open meanwhile. Each holds one
/// value. A read fails with `ReadFailed` when the attribute is absent, holds another number of values or a null
/// string, or would not arrive unchanged; a write fails with `WriteFailed`.
class Hdf5AttributeHelper {
public:
    using Name = const std::string&;

    Hdf5AttributeHelper(hid_t object, ContainerFile& file) : object_(object), file_(file) {}

    bool Has(Name name) const;
    /// In byte order.
    std::vector<std::string> Names() const;

    /// `None` when the attribute is of no attribute type.
    AttributeType StoredType(Name name) const;
    /// The value in the type in which it is stored.
    AttributeValue ReadValue(Name name) const;

    // These take any stored type that can express the value.
    double ReadDouble(Name name) const;
    std::int32_t ReadInt(Name name) const;
    std::string ReadText(Name name) const;
    Window2D ReadWindow(Name name) const;
    UnitConverterRecord ReadConverter(Name name) const;

    // These replace an attribute of the same name, whatever it holds.
    void WriteValue(Name name, const AttributeValue& value) const;
    void WriteConverter(Name name, const UnitConverter& converter) const;
    /// With a fixed length and no terminator.
    void WriteFixedText(Name name, std::string_view text) const;
    /// Does nothing when there is no such attribute.
    void Remove(Name name) const;

private:
    class StoredAttribute;

    void Write(Name name, hid_t fileType, hid_t memoryType, const void* value) const;
    void Write(Name name, NamedType type, const void* value) const;

    hid_t object_;
    ContainerFile& file_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
