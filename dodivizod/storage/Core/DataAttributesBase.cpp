/*
 * Reduces the many typed getters and setters to a few templates that run `ReadValue` or
 * `WriteValue` inside `Perform`. A getter derives the attribute type from its C++ type, converts
 * what was read with `ValueAs`, and falls back to the caller's default when nothing comes back.
 * Texts are returned by reference and therefore kept in a map per text type, while `GetUnitNumber`
 * and `GetWindow2D` return new objects.
 */
#include "dodivizod/storage/Core/DataAttributesBase.h"

namespace Vosk::Dodivizod::Storage {
namespace {

// Walks the alternatives until one is exactly `T`, so `std::int32_t`, at index 3, gives type
// number 3. A `T` that is no alternative runs past the end and does not compile.
template <class T, std::size_t Index = 0>
constexpr AttributeType TypeFor() {
    if constexpr (std::is_same_v<T, std::variant_alternative_t<Index, AttributeValue>>) {
        return static_cast<AttributeType>(Index);
    } else {
        return TypeFor<T, Index + 1>();
    }
}

}  // namespace

using Base = DataAttributesBase;

template <class T>
std::optional<T> Base::Get(Name name) {
    return Perform([&] {
        // The wanted type is passed along, but the answer is still treated as possibly of another
        // type, hence the test and the conversion that follow.
        const AttributeValue stored = ReadValue(name, TypeFor<T>());
        // A stored NaN, infinity or huge value read as an integer: the default, and why.
        if (LacksValueAs(stored, TypeFor<T>())) throw NoValueAs(name, stored, TypeFor<T>());
        // Empty for an absent attribute and for one of an unrelated type, such as a text read as a
        // number.
        return ValueAs<T>(stored);
    });
}

template <class T>
T* Base::GetNew(Name name) {
    return Perform([&] {
        std::optional<T> value = ValueAs<T>(ReadValue(name, TypeFor<T>()));
        // Nothing here keeps the pointer, so the object is the caller's to delete. Null stands for
        // an absent attribute or one of another type.
        return value ? new T(std::move(*value)) : nullptr;
    });
}

template <class Text>
const Text& Base::GetText(Name name, const Text& defaultValue, std::map<std::string, Text>& answers) {
    const Text* const answer = Perform([&] {
        const std::optional<Text> text = ValueAs<Text>(ReadValue(name, TypeFor<Text>()));
        // Entries of a `std::map` do not move, so a reference handed out earlier survives reads of
        // other names. Reading the same name again assigns to the same entry and changes the text
        // behind that reference.
        return text ? &answers.insert_or_assign(name, *text).first->second : nullptr;
    });
    // The default is returned by reference too, so it must live as long as the result is used; a
    // temporary one would not.
    return answer != nullptr ? *answer : defaultValue;
}

template <class T>
void Base::Set(Name name, const T& value) {
    Perform([&] { WriteValue(name, value); });
}

std::uint32_t Base::GetAttributeType(Name name) {
    return Perform([&] { return FindType(name); });
}

void Base::FillUnitNumber(Name name, UnitNumber& number) {
    const AttributeValue value = ReadValue(name, AttributeType::NumberWithUnit);
    // An absent attribute, or one of another type, leaves the caller's number as it was. Runs
    // without `Perform` of its own; the getter that calls it supplies that.
    if (const auto* const stored = std::get_if<UnitNumber>(&value)) number = *stored;
}

std::uint8_t Base::GetAttribute(Name name, std::uint8_t defaultValue) {
    // The conversion keeps low bits: if `ReadValue` yields the double 300.7, it is cut to 300 and
    // returned as 44, not as the default.
    return Get<std::uint8_t>(name).value_or(defaultValue);
}
std::uint64_t Base::GetAttribute(Name name, std::uint64_t defaultValue) {
    return Get<std::uint64_t>(name).value_or(defaultValue);
}
std::uint32_t Base::GetAttribute(Name name, std::uint32_t defaultValue) {
    return Get<std::uint32_t>(name).value_or(defaultValue);
}
std::uint16_t Base::GetAttribute(Name name, std::uint16_t defaultValue) {
    return Get<std::uint16_t>(name).value_or(defaultValue);
}
float Base::GetAttribute(Name name, float defaultValue) { return Get<float>(name).value_or(defaultValue); }
double Base::GetAttribute(Name name, double defaultValue) { return Get<double>(name).value_or(defaultValue); }
std::int8_t Base::GetAttribute(Name name, std::int8_t defaultValue) {
    return Get<std::int8_t>(name).value_or(defaultValue);
}
std::int64_t Base::GetAttribute(Name name, std::int64_t defaultValue) {
    return Get<std::int64_t>(name).value_or(defaultValue);
}
std::int32_t Base::GetAttribute(Name name, std::int32_t defaultValue) {
    return Get<std::int32_t>(name).value_or(defaultValue);
}
std::int16_t Base::GetAttribute(Name name, std::int16_t defaultValue) {
    return Get<std::int16_t>(name).value_or(defaultValue);
}
TimeStampRecord Base::GetAttribute(Name name, const TimeStampRecord& defaultValue) {
    // A time stamp is never converted: any other stored type gives the default.
    return Get<TimeStampRecord>(name).value_or(defaultValue);
}
const std::string& Base::GetAttribute(Name name, const std::string& defaultValue) {
    return GetText(name, defaultValue, narrowAnswers_);
}
const std::wstring& Base::GetAttribute(Name name, const std::wstring& defaultValue) {
    return GetText(name, defaultValue, wideAnswers_);
}
void Base::GetAttribute(Name name, UnitNumber& value) {
    Perform([&] { FillUnitNumber(name, value); });
}
void Base::GetAttribute(Name name, PropertyBag& bag, bool keepExisting, bool overwrite) {
    Perform([&] { ExportBag(name, bag, keepExisting, overwrite); });
}
// Null tells the caller that there is no such number, which the overload that fills a `UnitNumber`
// does not report.
UnitNumber* Base::GetUnitNumber(Name name) { return GetNew<UnitNumber>(name); }
Window2D* Base::GetWindow2D(Name name) { return GetNew<Window2D>(name); }

void Base::SetAttribute(Name name, const Window2D& value) { Set(name, value); }
void Base::SetAttribute(Name name, std::uint8_t value) { Set(name, value); }
void Base::SetAttribute(Name name, std::uint64_t value) { Set(name, value); }
void Base::SetAttribute(Name name, std::uint32_t value) { Set(name, value); }
void Base::SetAttribute(Name name, std::uint16_t value) { Set(name, value); }
void Base::SetAttribute(Name name, const UnitNumber& value) { Set(name, value); }
void Base::SetAttribute(Name name, const TimeStampRecord& value) { Set(name, value); }
void Base::SetAttribute(Name name, const std::string& value) { Set(name, value); }
void Base::SetAttribute(Name name, const std::wstring& value) { Set(name, value); }
void Base::SetAttribute(Name name, float value) { Set(name, value); }
void Base::SetAttribute(Name name, double value) { Set(name, value); }
void Base::SetAttribute(Name name, std::int8_t value) { Set(name, value); }
void Base::SetAttribute(Name name, std::int64_t value) { Set(name, value); }
void Base::SetAttribute(Name name, std::int32_t value) { Set(name, value); }
void Base::SetAttribute(Name name, std::int16_t value) { Set(name, value); }
void Base::SetAttribute(Name name, const PropertyBag& bag) {
    // A bag does not go through `Set`, because an `AttributeBag` value only marks the name and
    // carries no entries.
    Perform([&] { ImportBag(name, bag); });
}

}  // namespace Vosk::Dodivizod::Storage
