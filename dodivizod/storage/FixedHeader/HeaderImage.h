#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dodivizod/storage/FixedHeader/HeaderFieldInfo.h"

namespace Vosk::Dodivizod::Storage {

/// The values of one header. A value type, zero at first.
///
/// Each field lies at its offset in its own byte order, so the image of a binary header is the header as the
/// file holds it, reserved bytes included, and loading and saving convert nothing.
class HeaderImage {
public:
    explicit HeaderImage(std::size_t size) : bytes_(size) {}

    std::span<std::byte> Bytes() { return bytes_; }
    std::span<const std::byte> Bytes() const { return bytes_; }

    /// Keeps the bytes that remain; added ones are zero.
    void Resize(std::size_t size) { bytes_.resize(size); }

    /// The value of a stored field, in the field's type, or absence after `Clear`. A field beyond the image's end is
    /// zero, and takes no other value.
    AttributeValue Read(const HeaderFieldInfo& field) const;
    /// Stores a value of the field's type. A text is cut to its array, between two characters.
    void Write(const HeaderFieldInfo& field, const AttributeValue& value);
    /// Leaves a field without a value until the next `Write`: for what a file gives, but not in a form that means
    /// anything, such as a date without a month.
    void Clear(const HeaderFieldInfo& field);

    bool operator==(const HeaderImage&) const = default;

private:
    bool Holds(const HeaderFieldInfo& field, std::size_t size) const { return field.offset + size <= bytes_.size(); }
    std::span<std::byte> Place(const HeaderFieldInfo& field, std::size_t size);
    std::string ReadText(const HeaderFieldInfo& field) const;
    void WriteText(const HeaderFieldInfo& field, const std::string& text);

    std::vector<std::byte> bytes_;
    std::map<std::size_t, std::string> stringObjects_;
    /// The offsets of the fields that are cleared.
    std::set<std::size_t> cleared_;
};

}  // namespace Vosk::Dodivizod::Storage
