#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage {

/// Marks a name as a property bag. The bag's entries are attributes of their own.
struct AttributeBag {
    bool operator==(const AttributeBag&) const = default;
};

/// The value of an attribute of any type. Its index is its `AttributeType`; the first alternative is absence.
using AttributeValue = std::variant<std::monostate, std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t,
                                    std::uint16_t, std::uint32_t, std::uint64_t, float, double, std::string,
                                    std::wstring, UnitNumber, Window2D, AttributeBag, TimeStampRecord>;

inline AttributeType TypeOf(const AttributeValue& value) { return static_cast<AttributeType>(value.index()); }

constexpr bool IsNumeric(AttributeType type) { return type >= AttributeType::Int8 && type <= AttributeType::Double; }

/// The zero, or the empty value, of `type`.
AttributeValue MakeValue(AttributeType type);

AttributeValue ToAttributeValue(const PropertyValue& value);
/// Nothing for what a property bag cannot hold: absence, a window, a bag.
std::optional<PropertyValue> ToPropertyValue(const AttributeValue& value);

/// The one conversion between numeric types. An integer keeps its low bits. A fraction is cut toward zero,
/// through 32 bits for the small signed types and through 64 for the others; NaN, and what does not fit
/// those bits, first becomes their lowest value.
template <class To, class From>
constexpr To ConvertNumber(From value) {
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
        using Through = std::conditional_t<std::is_signed_v<To> && sizeof(To) <= 4, std::int32_t, std::int64_t>;
        constexpr Through lowest = std::numeric_limits<Through>::min();
        constexpr double limit = -static_cast<double>(lowest);
        const double exact = value;
        if (std::is_same_v<To, std::uint64_t> && exact >= limit && exact < 2 * limit) return static_cast<To>(exact);
        return static_cast<To>(exact >= -limit && exact < limit ? static_cast<Through>(exact) : lowest);
    } else {
        return static_cast<To>(value);
    }
}

/// `value` as a `T`: converted when both are numbers, else only when it is one.
template <class T>
std::optional<T> ValueAs(const AttributeValue& value) {
    if constexpr (std::is_arithmetic_v<T>) {
        const auto convert = []<class Held>(const Held& held) -> std::optional<T> {
            if constexpr (std::is_arithmetic_v<Held>) return ConvertNumber<T>(held);
            return std::nullopt;
        };
        return std::visit(convert, value);
    } else {
        const T* const held = std::get_if<T>(&value);
        return held != nullptr ? std::optional<T>(*held) : std::nullopt;
    }
}

/// `ValueAs` for a type that is known at run time only; absence when the value does not convert.
AttributeValue ConvertValue(const AttributeValue& value, AttributeType type);

}  // namespace Vosk::Dodivizod::Storage
