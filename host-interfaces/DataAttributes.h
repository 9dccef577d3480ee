#pragma once

#include <cstdint>
#include <string>

#include "host-interfaces/ManagedReferenceHolder.h"
#include "host-interfaces/Status.h"
#include "host-interfaces/data/PropertyBag.h"
#include "host-interfaces/data/TimeStampRecord.h"
#include "host-interfaces/data/Window2D.h"
#include "host-interfaces/units/UnitNumber.h"

namespace Vosk::Dodivizod::Analysis {

namespace AttributeTypes {

/// What `DataAttributes::GetAttributeType` answers.
enum AttributeType : std::uint32_t {
    None = 0,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    String,
    WideString,
    NumberWithUnit,
    Window,
    Bag,
    TimeStamp,
};

}  // namespace AttributeTypes

using AttributeTypes::AttributeType;

/// The named values of a file or of an element, owned by that filer or element. Names match exactly.
///
/// A getter answers its default, with success, when the attribute is absent or of a kind that does not
/// convert. Numbers convert among each other: fractions are cut toward zero and integers keep their low
/// bits. Setters change memory only; the values reach the file with the element's data or at `Close`,
/// whose status tells whether they did. The container takes any name; a fixed-header format has a fixed
/// set of names and passes over the others.
class DataAttributes : public virtual ManagedReferenceHolder {
public:
    ~DataAttributes() override;

    virtual bool HasAttribute(const std::string& name) = 0;

    virtual std::uint8_t GetAttribute(const std::string& name, std::uint8_t defaultValue) = 0;
    virtual std::uint64_t GetAttribute(const std::string& name, std::uint64_t defaultValue) = 0;
    virtual std::uint32_t GetAttribute(const std::string& name, std::uint32_t defaultValue) = 0;
    virtual std::uint16_t GetAttribute(const std::string& name, std::uint16_t defaultValue) = 0;
    /// Fills `value`, or leaves it alone when the attribute is no number with a unit.
    virtual void GetAttribute(const std::string& name, UnitNumber& value) = 0;
    virtual TimeStampRecord GetAttribute(const std::string& name, const TimeStampRecord& defaultValue) = 0;
    /// The answer is `defaultValue` itself or a text that a later call may change: copy it at once.
    virtual const std::string& GetAttribute(const std::string& name, const std::string& defaultValue) = 0;
    virtual const std::wstring& GetAttribute(const std::string& name, const std::wstring& defaultValue) = 0;
    /// Fills `bag` from the named bag; a fixed-header format ignores the name and gives all its fields.
    /// The bag is emptied first unless `keepExisting`; what it holds is replaced only when `overwrite`.
    virtual void GetAttribute(const std::string& name, PropertyBag& bag, bool keepExisting, bool overwrite) = 0;
    virtual float GetAttribute(const std::string& name, float defaultValue) = 0;
    virtual double GetAttribute(const std::string& name, double defaultValue) = 0;
    virtual std::int8_t GetAttribute(const std::string& name, std::int8_t defaultValue) = 0;
    virtual std::int64_t GetAttribute(const std::string& name, std::int64_t defaultValue) = 0;
    virtual std::int32_t GetAttribute(const std::string& name, std::int32_t defaultValue) = 0;
    virtual std::int16_t GetAttribute(const std::string& name, std::int16_t defaultValue) = 0;
    /// A new number that the caller owns, or null.
    virtual UnitNumber* GetUnitNumber(const std::string& name) = 0;
    /// A new window that the caller owns, or null.
    virtual Window2D* GetWindow2D(const std::string& name) = 0;

    virtual void SetAttribute(const std::string& name, const Window2D& value) = 0;
    virtual void SetAttribute(const std::string& name, std::uint8_t value) = 0;
    virtual void SetAttribute(const std::string& name, std::uint64_t value) = 0;
    virtual void SetAttribute(const std::string& name, std::uint32_t value) = 0;
    virtual void SetAttribute(const std::string& name, std::uint16_t value) = 0;
    virtual void SetAttribute(const std::string& name, const UnitNumber& value) = 0;
    virtual void SetAttribute(const std::string& name, const TimeStampRecord& value) = 0;
    virtual void SetAttribute(const std::string& name, const std::string& value) = 0;
    virtual void SetAttribute(const std::string& name, const std::wstring& value) = 0;
    /// Makes the named bag mirror `bag`. A fixed-header format ignores the name and takes the entries that
    /// name its fields, except those that describe the stored data.
    virtual void SetAttribute(const std::string& name, const PropertyBag& bag) = 0;
    virtual void SetAttribute(const std::string& name, float value) = 0;
    virtual void SetAttribute(const std::string& name, double value) = 0;
    virtual void SetAttribute(const std::string& name, std::int8_t value) = 0;
    virtual void SetAttribute(const std::string& name, std::int64_t value) = 0;
    virtual void SetAttribute(const std::string& name, std::int32_t value) = 0;
    virtual void SetAttribute(const std::string& name, std::int16_t value) = 0;
    /// Takes settings that steer reading and are never stored, so it works on a read-only file too. Only
    /// SDF has one: "inputWavelength".
    virtual void SetAttributes(const PropertyBag* bag) = 0;

    /// An `AttributeType` value; 0 when the attribute is absent.
    virtual std::uint32_t GetAttributeType(const std::string& name) = 0;
    virtual Status& GetStatus() = 0;
    /// Needs a writable file. The fields of a fixed header cannot be removed and stay.
    virtual void RemoveAttribute(const std::string& name) = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
