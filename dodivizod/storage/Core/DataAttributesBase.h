#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dodivizod/storage/Core/AttributeValue.h"
#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Core/ManagedReferenceHolderImpl.h"

namespace Vosk::Dodivizod::Storage {

/// Folds the host's typed attribute operations into a few hooks over `AttributeValue`, for both families.
/// The hooks check the access themselves and throw a `Failure`.
class DataAttributesBase : public DataAttributes, public ManagedReferenceHolderImpl, protected StatusHolder {
public:
    using Name = const std::string&;

    bool HasAttribute(Name name) final { return GetAttributeType(name) != AttributeType::None; }
    std::uint32_t GetAttributeType(Name name) final;
    Status& GetStatus() final { return OwnStatus(); }

    std::uint8_t GetAttribute(Name name, std::uint8_t defaultValue) final;
    std::uint64_t GetAttribute(Name name, std::uint64_t defaultValue) final;
    std::uint32_t GetAttribute(Name name, std::uint32_t defaultValue) final;
    std::uint16_t GetAttribute(Name name, std::uint16_t defaultValue) final;
    void GetAttribute(Name name, UnitNumber& value) final;
    TimeStampRecord GetAttribute(Name name, const TimeStampRecord& defaultValue) final;
    const std::string& GetAttribute(Name name, const std::string& defaultValue) final;
    const std::wstring& GetAttribute(Name name, const std::wstring& defaultValue) final;
    void GetAttribute(Name name, PropertyBag& bag, bool keepExisting, bool overwrite) final;
    float GetAttribute(Name name, float defaultValue) final;
    double GetAttribute(Name name, double defaultValue) final;
    std::int8_t GetAttribute(Name name, std::int8_t defaultValue) final;
    std::int64_t GetAttribute(Name name, std::int64_t defaultValue) final;
    std::int32_t GetAttribute(Name name, std::int32_t defaultValue) final;
    std::int16_t GetAttribute(Name name, std::int16_t defaultValue) final;
    UnitNumber* GetUnitNumber(Name name) final;
    Window2D* GetWindow2D(Name name) final;

    void SetAttribute(Name name, const Window2D& value) final;
    void SetAttribute(Name name, std::uint8_t value) final;
    void SetAttribute(Name name, std::uint64_t value) final;
    void SetAttribute(Name name, std::uint32_t value) final;
    void SetAttribute(Name name, std::uint16_t value) final;
    void SetAttribute(Name name, const UnitNumber& value) final;
    void SetAttribute(Name name, const TimeStampRecord& value) final;
    void SetAttribute(Name name, const std::string& value) final;
    void SetAttribute(Name name, const std::wstring& value) final;
    void SetAttribute(Name name, const PropertyBag& bag) final;
    void SetAttribute(Name name, float value) final;
    void SetAttribute(Name name, double value) final;
    void SetAttribute(Name name, std::int8_t value) final;
    void SetAttribute(Name name, std::int64_t value) final;
    void SetAttribute(Name name, std::int32_t value) final;
    void SetAttribute(Name name, std::int16_t value) final;

    virtual AttributeType FindType(Name name) = 0;
    /// The value for a getter of type `wanted`, or absence. A number may be of any numeric type; a value of
    /// another kind than the wanted one counts as absent.
    virtual AttributeValue ReadValue(Name name, AttributeType wanted) = 0;
    /// By default the number takes the value with its unit.
    virtual void FillUnitNumber(Name name, UnitNumber& number);
    virtual void WriteValue(Name name, const AttributeValue& value) = 0;
    virtual void ExportBag(Name name, PropertyBag& bag, bool keepExisting, bool overwrite) = 0;
    virtual void ImportBag(Name name, const PropertyBag& bag) = 0;

private:
    template <class T>
    std::optional<T> Get(Name name);
    template <class T>
    T* GetNew(Name name);
    template <class Text>
    const Text& GetText(Name name, const Text& defaultValue, std::map<std::string, Text>& answers);
    template <class T>
    void Set(Name name, const T& value);

    // The texts last answered. One for each name, so that asking for a second does not change the first.
    std::map<std::string, std::string> narrowAnswers_;
    std::map<std::string, std::wstring> wideAnswers_;
};

}  // namespace Vosk::Dodivizod::Storage
