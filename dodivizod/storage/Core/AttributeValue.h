#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "dodivizod/storage/Core/Failure.h"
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

/// The span of the integers that some integer type holds, from -2^63 to 2^64 - 1: a floating value whose cut toward
/// zero lies in it is that integer, and goes into any integer type as that integer would, keeping its low bits.
inline constexpr double cutFloor = -0x1p63;
inline constexpr double cutCeiling = 0x1p64;

/// The magnitude from which a double rounds to no finite float: halfway between the largest float and 2^128, where
/// rounding to even goes up.
inline constexpr double floatOverflow = 0x1.ffffffp127;

/// The magnitude up to which a double rounds to a zero float: halfway between zero and the smallest subnormal float,
/// where rounding to even goes down.
inline constexpr double floatUnderflow = 0x1p-150;

/// Whether `value` has a value as a `To`: false only for a floating value going to an integer type whose cut toward
/// zero is no integer of any integer type (NaN, an infinity, or beyond -2^63 to 2^64 - 1), or for a double whose
/// nearest float is no finite number (NaN, an infinity, or one beyond the float's range) or a zero although it is
/// none. Such a value has no low bits to keep, or no float near it, so no number would be more right than another;
/// and a zero would turn a small number into none, or into the code of an unknown one. A float going to a float
/// always has its value, a NaN or an infinity included: it is passed on unchanged. A float field refuses those on
/// its own (`LacksFieldValueAs`).
template <class To, class From>
constexpr bool HasValueAs(From value) {
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
        // The double next below cutFloor is cutFloor - 2048, whose cut lies beyond the span. A NaN fails both tests.
        const double exact = value;
        return exact >= cutFloor && exact < cutCeiling;
    } else if constexpr (std::is_same_v<From, double> && std::is_same_v<To, float>) {
        const double magnitude = value < 0.0 ? -value : value;
        return magnitude < floatOverflow && (magnitude > floatUnderflow || value == 0.0);  // A NaN fails.
    } else {
        return true;
    }
}

/// The one conversion between numeric types. An integer keeps its low bits. A floating value is cut toward zero, and
/// the integer that it gives keeps its low bits as well, so that a number converts alike whatever type carries it. A
/// double becomes the nearest float. A value without `HasValueAs` becomes the lowest 64-bit integer first, or the
/// float's infinity or zero of its sign, so that a block of values converts without a cast that C++ leaves undefined;
/// a single value of the host's goes through `ValueAs`, which refuses it instead.
template <class To, class From>
constexpr To ConvertNumber(From value) {
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
        const double exact = value;
        if (!HasValueAs<To>(exact)) return static_cast<To>(std::numeric_limits<std::int64_t>::min());
        // Both casts cut toward zero: the signed one is defined below 2^63, the unsigned one from there to 2^64.
        if (exact < -cutFloor) return static_cast<To>(static_cast<std::int64_t>(exact));
        return static_cast<To>(static_cast<std::uint64_t>(exact));
    } else if constexpr (std::is_same_v<From, double> && std::is_same_v<To, float>) {
        constexpr float infinity = std::numeric_limits<float>::infinity();
        if (value >= floatOverflow) return infinity;
        if (value <= -floatOverflow) return -infinity;
        return static_cast<float>(value);
    } else {
        return static_cast<To>(value);
    }
}

/// `value` as a `T`: converted when both are numbers and the number `HasValueAs<T>`, else only when it is a `T`.
template <class T>
std::optional<T> ValueAs(const AttributeValue& value) {
    if constexpr (std::is_arithmetic_v<T>) {
        const auto convert = []<class Held>(const Held& held) -> std::optional<T> {
            if constexpr (std::is_arithmetic_v<Held>) {
                if (HasValueAs<T>(held)) return ConvertNumber<T>(held);
            }
            return std::nullopt;
        };
        return std::visit(convert, value);
    } else {
        const T* const held = std::get_if<T>(&value);
        return held != nullptr ? std::optional<T>(*held) : std::nullopt;
    }
}

/// Whether `value` is a number that has no value as a `type` (see `HasValueAs`).
bool LacksValueAs(const AttributeValue& value, AttributeType type);

/// Whether a setter or a write may not store the number `value` in a field of the numeric `type`: it `LacksValueAs`
/// that type, or is a NaN or an infinity for a floating-point field. Such a field holds a measured or calibrated
/// quantity, and neither is one; a reader that gets one would take it for a length or a scale, and a header of text
/// has no way to write it. What a file holds is read as it is.
bool LacksFieldValueAs(const AttributeValue& value, AttributeType type);

/// The shortest text of `value` that reads back as it, in no locale: "nan", "-inf", "1e+300", "0.1".
std::string FormatShortest(double value);

/// The failure of a getter for `type`, an integer type or a float, when the attribute `name` holds a `number` that has
/// no value as one.
Failure NoValueAs(std::string_view name, const AttributeValue& number, AttributeType type);

/// `ValueAs` for a type that is known at run time only; absence when the value does not convert.
AttributeValue ConvertValue(const AttributeValue& value, AttributeType type);

}  // namespace Vosk::Dodivizod::Storage
