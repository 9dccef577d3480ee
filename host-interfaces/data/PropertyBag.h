#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "host-interfaces/data/TimeStampRecord.h"
#include "host-interfaces/units/UnitNumber.h"

namespace Vosk::Dodivizod::Analysis {

/// One value of a property bag. Its kind is its alternative's position, counted from 1.
using PropertyValue =
    std::variant<std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t, std::uint16_t, std::uint32_t,
                 std::uint64_t, float, double, std::string, std::wstring, UnitNumber, TimeStampRecord>;

/// Walks the names of a bag, in byte order.
class PropertyBagNameIterator {
public:
    using Position = std::map<std::string, PropertyValue>::const_iterator;
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    PropertyBagNameIterator() = default;
    explicit PropertyBagNameIterator(Position position) : position_(position) {}

    reference operator*() const { return position_->first; }
    pointer operator->() const { return &position_->first; }
    PropertyBagNameIterator& operator++() {
        ++position_;
        return *this;
    }
    PropertyBagNameIterator operator++(int) { return PropertyBagNameIterator(position_++); }
    bool operator==(const PropertyBagNameIterator&) const = default;

private:
    Position position_;
};

/// Named values, as they travel between the host and a file's attributes. A value type; names match exactly.
class PropertyBag {
public:
    /// Why `GetValue` gave no value; true when it gave one.
    struct Result {
        bool notFound = false;
        bool wrongKind = false;

        explicit operator bool() const { return !notFound && !wrongKind; }
    };

    void Clear() { values_.clear(); }
    std::size_t GetCount() const { return values_.size(); }
    bool HasProperty(const std::string& name) const { return values_.contains(name); }

    /// Null when there is no such value.
    const PropertyValue* Find(const std::string& name) const {
        const auto found = values_.find(name);
        return found != values_.end() ? &found->second : nullptr;
    }

    /// 1 to 14, as `PropertyValue` orders them; 0 when there is no such value.
    int GetValueKind(const std::string& name) const {
        const PropertyValue* const found = Find(name);
        return found != nullptr ? static_cast<int>(found->index()) + 1 : 0;
    }

    /// Copies a value of exactly that type; otherwise `value` keeps what it holds.
    template <class T>
    Result GetValue(const std::string& name, T& value) const {
        const PropertyValue* const found = Find(name);
        if (found == nullptr) return {.notFound = true};
        if (!std::holds_alternative<T>(*found)) return {.wrongKind = true};
        value = std::get<T>(*found);
        return {};
    }

    void SetValue(const std::string& name, PropertyValue value) { values_.insert_or_assign(name, std::move(value)); }

    PropertyBagNameIterator begin() const { return PropertyBagNameIterator(values_.begin()); }
    PropertyBagNameIterator end() const { return PropertyBagNameIterator(values_.end()); }

private:
    std::map<std::string, PropertyValue> values_;
};

}  // namespace Vosk::Dodivizod::Analysis
