/*
 * Converts between typed values and the bytes at a field's offset. `Read` and `Write` visit the
 * type that the value holds and load or store it in the field's byte order, while texts take a
 * path of their own. An offset in `cleared_` overrides whatever the bytes say.
 */
#include "dodivizod/storage/FixedHeader/HeaderImage.h"

#include <algorithm>
#include <cstring>

#include "dodivizod/storage/Core/ByteOrder.h"
#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {
namespace {

template <class T>
constexpr bool isStoredAsBytes = std::is_arithmetic_v<T> || std::is_same_v<T, TimeStampRecord>;

template <class T>
T InFieldOrder(const HeaderFieldInfo& field, T value) {
    // A time stamp record is no single number, so its bytes stay as they are even in a big-endian
    // field.
    if constexpr (std::is_arithmetic_v<T>) {
        if (field.Has(HeaderFieldInfo::BigEndian)) return SwapBytes(value);
    }
    return value;
}

/// Text in another encoding than UTF-8 is cut at the byte.
std::string_view Cut(std::string_view text, std::size_t size) {
    // `text[size]` is the first byte to be dropped; as long as it continues a character, the cut
    // moves back. "aé" has three bytes, so a cut at 2 would split the "é": size falls to 1 and "a"
    // remains.
    if (text.size() > size && DecodeUtf8(text)) {
        while (size > 0 && (text[size] & 0xC0) == 0x80) --size;
    }
    return text.substr(0, size);
}

}  // namespace

AttributeValue HeaderImage::Read(const HeaderFieldInfo& field) const {
    if (cleared_.contains(field.offset)) return {};
    if (field.type == AttributeType::String) return ReadText(field);
    AttributeValue value = MakeValue(field.type);
    const auto load = [&]<class T>(T& held) {
        if constexpr (isStoredAsBytes<T>) {
            if (Holds(field, sizeof(T))) held = InFieldOrder(field, Load<T>(&bytes_[field.offset]));
        }
    };
    std::visit(load, value);
    return value;
}

void HeaderImage::Write(const HeaderFieldInfo& field, const AttributeValue& value) {
    // Must precede the comparison below: for a cleared field `Read` answers absence, and
    // `std::get` would throw.
    cleared_.erase(field.offset);
    const auto store = [&]<class T>(const T& held) {
        if constexpr (std::is_same_v<T, std::string>) {
            WriteText(field, held);
        } else if constexpr (isStoredAsBytes<T>) {
            // Only a changed value needs its place, so a zero for a field beyond the image's end
            // passes, while another number fails in `Place`.
            if (std::get<T>(Read(field)) != held) Store(Place(field, sizeof(T)).data(), InFieldOrder(field, held));
        }
    };
    std::visit(store, value);
}

void HeaderImage::Clear(const HeaderFieldInfo& field) {
    // `Write` takes the offset out of `cleared_`, so the insertion has to follow it.
    Write(field, MakeValue(field.type));
    cleared_.insert(field.offset);
}

std::span<std::byte> HeaderImage::Place(const HeaderFieldInfo& field, std::size_t size) {
    if (!Holds(field, size)) throw Failure(StatusCode::WriteFailed, "Trying to write outside of the header");
    return Bytes().subspan(field.offset, size);
}

std::string HeaderImage::ReadText(const HeaderFieldInfo& field) const {
    if (field.Has(HeaderFieldInfo::StringObject)) {
        const auto found = stringObjects_.find(field.offset);
        return found != stringObjects_.end() ? found->second : std::string();
    }
    if (!Holds(field, field.length)) return {};
    const auto* const text = reinterpret_cast<const char*>(&bytes_[field.offset]);
    // The last byte is kept for the NUL: an array of 8 yields at most 7 characters, even if the
    // file left it unterminated.
    return {text, strnlen(text, field.length - 1)};
}

void HeaderImage::WriteText(const HeaderFieldInfo& field, const std::string& text) {
    // An unchanged text leaves the array alone, so bytes that the file holds behind the NUL
    // survive.
    if (ReadText(field) == text) return;
    if (field.Has(HeaderFieldInfo::StringObject)) {
        stringObjects_[field.offset] = text;
        return;
    }
    const std::span<std::byte> array = Place(field, field.length);
    // Clears the rest of a longer old text and supplies the terminating NUL.
    std::ranges::fill(array, std::byte{0});
    std::ranges::copy(std::as_bytes(std::span(Cut(text, field.length - 1))), array.begin());
}

}  // namespace Vosk::Dodivizod::Storage
