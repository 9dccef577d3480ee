/*
 * Converts attribute values whose type is known at run time only. `MakeValue` turns a type's
 * number into an empty value of that type, and `ConvertValue` visits it merely to learn the C++
 * type before `ValueAs` does the work. `LacksValueAs` reads an absent result as a number that does
 * not fit.
 */
#include "dodivizod/storage/Core/AttributeValue.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace Vosk::Dodivizod::Storage {
namespace {

// Type numbers serve as variant indices, so a type added to one list but not to the other must
// stop the build.
static_assert(std::variant_size_v<AttributeValue> == AttributeType::TimeStamp + 1);

template <std::size_t... Index>
AttributeValue MakeAlternative(std::size_t index, std::index_sequence<Index...> /*all*/) {
    // Starts as absence and stays so when no index matches.
    AttributeValue value;
    ((index == Index ? void(value.emplace<Index>()) : void()), ...);
    return value;
}

}  // namespace

AttributeValue MakeValue(AttributeType type) {
    return MakeAlternative(type, std::make_index_sequence<std::variant_size_v<AttributeValue>>());
}

AttributeValue ToAttributeValue(const PropertyValue& value) {
    return std::visit([](const auto& held) { return AttributeValue(held); }, value);
}

std::optional<PropertyValue> ToPropertyValue(const AttributeValue& value) {
    const auto convert = []<class Held>(const Held& held) -> std::optional<PropertyValue> {
        // The tag demands that `Held` itself is an alternative of the property value. Without it,
        // an implicit conversion could let another type through.
        if constexpr (std::is_constructible_v<PropertyValue, std::in_place_type_t<Held>, Held>) return held;
        return std::nullopt;
    };
    return std::visit(convert, value);
}

AttributeValue ConvertValue(const AttributeValue& value, AttributeType type) {
    const auto convert = [&]<class T>(const T& /*zero*/) {
        std::optional<T> converted = ValueAs<T>(value);
        return converted ? AttributeValue(std::move(*converted)) : AttributeValue();
    };
    return std::visit(convert, MakeValue(type));
}

bool LacksValueAs(const AttributeValue& value, AttributeType type) {
    return IsNumeric(TypeOf(value)) && IsNumeric(type) && TypeOf(ConvertValue(value, type)) == AttributeType::None;
}

bool LacksFieldValueAs(const AttributeValue& value, AttributeType type) {
    if (LacksValueAs(value, type)) return true;
    // Catches what the first test lets pass: a float NaN going to a float is converted unchanged,
    // yet a field may not store it.
    const std::optional<double> number = IsNumeric(TypeOf(value)) ? ValueAs<double>(value) : std::nullopt;
    return (type == AttributeType::Float || type == AttributeType::Double) && number && !std::isfinite(*number);
}

std::string FormatShortest(double value) {
    // The longest result has 24 characters, as in "-1.7976931348623157e+308", so the buffer cannot
    // run out.
    std::array<char, 32> digits{};
    return {digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr};
}

Failure NoValueAs(std::string_view name, const AttributeValue& number, AttributeType type) {
    constexpr std::array<const char*, AttributeType::Double + 1> typeNames{
        "", "int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64", "float", "double"};
    const std::string wanted = IsNumeric(type) ? typeNames[type] : "integer";
    return Failure(StatusCode::WrongDataType, std::string(name) + " holds " +
                                                  FormatShortest(ValueAs<double>(number).value_or(0.0)) +
                                                  ", which no " + wanted + " can hold");
}

}  // namespace Vosk::Dodivizod::Storage
