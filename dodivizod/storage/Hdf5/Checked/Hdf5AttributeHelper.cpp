/*
 * Moves single values between HDF5 attributes and the program's types. Reading opens a
 * `StoredAttribute`, checks its stored type and lets the library convert the value into memory.
 * Values with texts or lists go through a plain record, whose contents are copied out before they
 * are released. Writing goes the other way: a record that borrows from live objects is handed to
 * `Write`, which replaces the attribute.
 */
#include "dodivizod/storage/Hdf5/Checked/Hdf5AttributeHelper.h"

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"
#include "dodivizod/storage/Hdf5/Checked/TypeChecks.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr StatusCode readFailed = StatusCode::ReadFailed;
constexpr StatusCode writeFailed = StatusCode::WriteFailed;

std::string ToText(const char* text) {
    // A `std::string` cannot be made from null, which the file can hold as a text.
    if (text == nullptr) throw Failure(readFailed, "Attribute Read: null string");
    return text;
}

Window2D MakeWindow2D(const Hdf5Window2DV1& stored) {
    return {stored.rowStart, stored.columnStart, stored.width, stored.height};
}

UnitConverterRecord ToRecord(const Hdf5UnitConverterV1& stored) {
    const auto* const parameters = static_cast<const double*>(stored.parameters.p);
    // A null list counts as empty whatever its stored length, so `parameters + count` stays a
    // valid range.
    const std::size_t count = parameters != nullptr ? stored.parameters.len : 0;
    return {ToText(stored.category), ToText(stored.baseUnit), {parameters, parameters + count}};
}

UnitNumber ToUnitNumber(const Hdf5UnitNumberV1& stored) {
    return {stored.value, ToRecord(stored.converter).MakeUnitConverter()};
}

/// The view lasts as long as `record` does.
Hdf5UnitConverterV1 ViewOf(UnitConverterRecord& record) {
    // `hvl_t` takes the length before the pointer. That pointer is not const, which is why
    // `record` is not either.
    return {
        record.categoryName.c_str(), record.baseUnitName.c_str(), {record.parameters.size(), record.parameters.data()}};
}

}  // namespace

/// An attribute that is open for reading.
class Hdf5AttributeHelper::StoredAttribute {
public:
    StoredAttribute(const Hdf5AttributeHelper& attributes, Name name) : file_(attributes.file_) {
        if (!attributes.Has(name)) throw Failure(readFailed);
        attribute_ = Handle(Call(readFailed, H5Aopen, attributes.object_, name.c_str(), H5P_DEFAULT));
        type_ = Handle(Call(readFailed, H5Aget_type, *attribute_));
    }

    hid_t Type() const { return *type_; }

    void ReadInto(hid_t memoryType, void* value) const {
        const Handle space(Call(readFailed, H5Aget_space, *attribute_));
        // The callers' buffers have room for one value. An attribute of three numbers would
        // overrun them, and an empty one would leave them unset.
        if (Call(readFailed, H5Sget_simple_extent_npoints, *space) != 1) {
            throw Failure(readFailed, "The attribute does not hold exactly one value");
        }
        Call(readFailed, H5Aread, *attribute_, memoryType, value);
    }

    /// Answers what `convert` makes of the record while its texts and lists exist.
    template <class Record, class Convert>
    auto Read(hid_t memoryType, Convert convert) const {
        // This comes first because the heap check relies on a memory type that can hold the stored
        // one.
        file_.RequireCanHold(memoryType, *type_);
        // The library follows heap references without checking them, so they are examined before
        // the real read below.
        file_.Heap().RequireSound(memoryType, *type_, 1, [&](hid_t type, void* value) { ReadInto(type, value); });
        // Zeroed, so that its pointers are null until the library fills them in.
        Record record{};
        const VariableData variableData(memoryType, 1, &record);
        ReadInto(memoryType, &record);
        // `convert` must copy what it keeps: the texts and lists in `record` do not outlast this
        // call.
        return convert(record);
    }

private:
    ContainerFile& file_;
    Handle attribute_;
    Handle type_;
};

bool Hdf5AttributeHelper::Has(Name name) const { return Call(readFailed, H5Aexists, object_, name.c_str()) > 0; }

std::vector<std::string> Hdf5AttributeHelper::Names() const {
    const H5A_operator2_t collect = [](hid_t, const char* name, const H5A_info_t*, void* found) {
        return CollectName(name, found);
    };
    std::vector<std::string> found;
    // The null start index makes the iteration begin at the first attribute.
    Call(readFailed, H5Aiterate2, object_, H5_INDEX_NAME, H5_ITER_INC, nullptr, collect, &found);
    return found;
}

AttributeType Hdf5AttributeHelper::StoredType(Name name) const {
    const StoredAttribute stored(*this, name);
    return file_.Types().Classify(stored.Type());
}

// Texts, windows and numbers with a unit need a record in between. What is left after the switch
// is a plain number or a time stamp, which the library can write straight into the value.
AttributeValue Hdf5AttributeHelper::ReadValue(Name name) const {
    const StoredAttribute stored(*this, name);
    const AttributeType type = file_.Types().Classify(stored.Type());
    switch (type) {
        case AttributeType::None: throw Failure(readFailed, "Unknown attribute data type");
        case AttributeType::String: return ReadText(name);
        case AttributeType::WideString: return ToWideString(ReadText(name));
        case AttributeType::Window: return ReadWindow(name);
        case AttributeType::NumberWithUnit:
            return stored.Read<Hdf5UnitNumberV1>(file_.Types().MemoryType(NamedType::UnitNumber), ToUnitNumber);
        default: break;
    }
    // This makes the variant hold the alternative for `type`, so that `visit` passes a buffer of
    // the matching size.
    AttributeValue value = MakeValue(type);
    const hid_t memoryType = IsNumeric(type) ? NumberType(type) : file_.Types().MemoryType(NamedType::TimeDate);
    std::visit([&](auto& held) { stored.ReadInto(memoryType, &held); }, value);
    return value;
}

double Hdf5AttributeHelper::ReadDouble(Name name) const {
    const StoredAttribute stored(*this, name);
    RequireExpectedType(IsNumberType(stored.Type()));
    double value = 0.0;
    stored.ReadInto(NumberType<double>(), &value);
    return value;
}

// A double holds each 32-bit integer exactly, so the detour loses nothing. A stored 3.0 gives 3,
// while 2.5 equals no integer and fails.
std::int32_t Hdf5AttributeHelper::ReadInt(Name name) const {
    const double stored = ReadDouble(name);
    const auto value = ConvertNumber<std::int32_t>(stored);
    RequireExpectedType(value == stored);
    return value;
}

std::string Hdf5AttributeHelper::ReadText(Name name) const {
    const StoredAttribute stored(*this, name);
    // The memory type follows the stored character set. Whatever is not UTF-8 is tried as ASCII,
    // and the checks in `Read` decide whether that fits.
    const bool wide = CharacterSetOf(stored.Type()) == H5T_CSET_UTF8;
    return stored.Read<const char*>(file_.Types().MemoryType(wide ? NamedType::Utf8String : NamedType::AsciiString),
                                    ToText);
}

Window2D Hdf5AttributeHelper::ReadWindow(Name name) const {
    const StoredAttribute stored(*this, name);
    return stored.Read<Hdf5Window2DV1>(file_.Types().MemoryType(NamedType::Window2D), MakeWindow2D);
}

UnitConverterRecord Hdf5AttributeHelper::ReadConverter(Name name) const {
    const StoredAttribute stored(*this, name);
    return stored.Read<Hdf5UnitConverterV1>(file_.Types().MemoryType(NamedType::UnitConverter), ToRecord);
}

void Hdf5AttributeHelper::WriteValue(Name name, const AttributeValue& value) const {
    const auto writeText = [&](NamedType type, const std::string& text) {
        // The library takes a variable-length string as a pointer to its characters, so `Write`
        // gets the address of that pointer.
        const char* const characters = text.c_str();
        Write(name, type, &characters);
    };
    const auto write = [&]<class T>(const T& held) {
        if constexpr (std::is_arithmetic_v<T>) {
            Write(name, NumberType<T>(), NumberType<T>(), &held);
        } else if constexpr (std::is_same_v<T, std::string>) {
            writeText(NamedType::AsciiString, held);
        } else if constexpr (std::is_same_v<T, std::wstring>) {
            writeText(NamedType::Utf8String, ToNarrowString(held));
        } else if constexpr (std::is_same_v<T, UnitNumber>) {
            // `record` borrows the texts and the list of `converter`, which therefore has to live
            // until `Write` returns.
            UnitConverterRecord converter;
            converter.Set(RequireConverter(held.GetUnitManager()));
            const Hdf5UnitNumberV1 record{ViewOf(converter), held.GetValue()};
            Write(name, NamedType::UnitNumber, &record);
        } else if constexpr (std::is_same_v<T, Window2D>) {
            const Hdf5Window2DV1 record{held.RowStart(), held.ColumnStart(), held.Width(), held.Height()};
            Write(name, NamedType::Window2D, &record);
        } else if constexpr (std::is_same_v<T, TimeStampRecord>) {
            // `TimeStampRecord` serves as its own record: the memory type is built from its field
            // offsets.
            Write(name, NamedType::TimeDate, &held);
        } else {
            Remove(name);  // Neither absence nor a bag is an attribute in the file.
        }
    };
    std::visit(write, value);
}

void Hdf5AttributeHelper::WriteConverter(Name name, const UnitConverter& converter) const {
    UnitConverterRecord record;
    record.Set(converter);
    const Hdf5UnitConverterV1 view = ViewOf(record);
    Write(name, NamedType::UnitConverter, &view);
}

void Hdf5AttributeHelper::WriteFixedText(Name name, std::string_view text) const {
    const Handle type(Call(writeFailed, H5Tcopy, H5T_C_S1));
    // The copied type is one character long until this call. An empty text fails here, because the
    // library allows no type of size zero.
    Call(writeFailed, H5Tset_size, *type, text.size());
    // With the same type on both sides nothing is converted, so the last character is not lost to
    // a terminator.
    Write(name, *type, *type, text.data());
}

void Hdf5AttributeHelper::Remove(Name name) const {
    // Deleting an absent attribute is an error to the library, hence the question first.
    if (Call(writeFailed, H5Aexists, object_, name.c_str()) > 0) Call(writeFailed, H5Adelete, object_, name.c_str());
}

void Hdf5AttributeHelper::Write(Name name, hid_t fileType, hid_t memoryType, const void* value) const {
    // The library refuses to create an attribute whose name is taken, and the old one may have
    // another type or size.
    Remove(name);
    constexpr hsize_t one = 1;
    // One dimension of length 1, which `ReadInto` accepts as exactly one value.
    const Handle space(Call(writeFailed, H5Screate_simple, 1, &one, nullptr));
    Handle attribute(Call(writeFailed, H5Acreate2, object_, name.c_str(), fileType, *space, H5P_DEFAULT, H5P_DEFAULT));
    Call(writeFailed, H5Awrite, *attribute, memoryType, value);
    // Closed by hand so that a failure is reported. `Release` gives up the handle first, so it is
    // not closed twice.
    Call(writeFailed, H5Aclose, attribute.Release());
}

void Hdf5AttributeHelper::Write(Name name, NamedType type, const void* value) const {
    // The file type may be a definition adopted from the file; the library converts from the
    // memory type to it.
    Write(name, file_.Types().FileType(type), file_.Types().MemoryType(type), value);
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
