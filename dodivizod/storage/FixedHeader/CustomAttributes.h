#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

// Display attributes that formats of more than one lineage have.
namespace Vosk::Dodivizod::Storage {

/// `field` as a number of pixels, under the header's converter for that axis.
template <FixedHeaderDataAttributes::Scale Axis = FixedHeaderDataAttributes::Scale::X>
AttributeValue GetPixels(const FixedHeaderDataAttributes& header, std::string_view field) {
    return UnitNumber(header.Get<double>(field), header.MakeConverter(Axis));
}

/// A length that `field` holds in `Held`, given with its unit.
template <Unit::Value Held>
AttributeValue GetLength(const FixedHeaderDataAttributes& header, std::string_view field) {
    return UnitNumber(header.Get<double>(field), std::make_unique<LinearConverter>(Held));
}

/// Stores a length in `Held`; one that cannot be given so fails with `UnsuitableConverter`.
template <Unit::Value Held>
void SetLength(FixedHeaderDataAttributes& header, std::string_view field, const AttributeValue& value) {
    header.Set(field, NumberIn(std::get<UnitNumber>(value), Held));
}

/// Adds the fiducial editor's view of four sets of points. Set n, with the letter a to d, has its count in
/// `countField(letter)` and its point i, from 0, in `pointField(letter, 'X' or 'Y', i)`. `count` answers a set's count.
void AddFiducialEditorNames(FieldTable& displayNames, int pointsPerSet, const CustomAttribute& count,
                            std::string (*countField)(char letter),
                            std::string (*pointField)(char letter, char axis, int point));

/// The number that a display text for `field` begins with, taken off the front of `text`; `whenEmpty` for a text of
/// white space alone, when given. A text that begins with no number, or with one beyond `T` ("inf" included), fails
/// with `WriteFailed` and is left as it was: any number stored for it would be made up.
template <class T>
T ConsumeNumberText(std::string_view field, std::string_view& text, std::optional<T> whenEmpty = std::nullopt) {
    if (whenEmpty && TrimWhitespace(text).empty()) return *whenEmpty;
    if (const std::optional<T> number = ConsumeNumber<T>(text)) return *number;
    throw DoesNotFit(field, '"' + std::string(text) + '"');
}

/// The plain value of `field`.
inline AttributeValue GetTargetField(const FixedHeaderDataAttributes& header, std::string_view field) {
    return header.GetField(field);
}

}  // namespace Vosk::Dodivizod::Storage
