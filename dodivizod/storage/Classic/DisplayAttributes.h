#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dodivizod/storage/Classic/ValueNames.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

// The display attributes that the classic header and its relatives share.
namespace Vosk::Dodivizod::Storage::Classic {

/// A 16-bit code shown as its text in `Names`. A code without a row shows the text of `OtherCodes`, if that has one;
/// a text without a row stores `OtherTexts`.
template <const auto& Names, int OtherCodes = -1, int OtherTexts = 0>
inline constexpr CustomAttribute codedText{
    [](const FixedHeaderDataAttributes& header, std::string_view field) {
        const std::string_view text = TextOf(Names, header.Get<std::int16_t>(field));
        return AttributeValue(std::string(text.empty() ? TextOf(Names, OtherCodes) : text));
    },
    [](FixedHeaderDataAttributes& header, std::string_view field, const AttributeValue& text) {
        header.Set(field, CodeOf(Names, std::get<std::string>(text), OtherTexts));
    },
};

/// Numbers with a unit: pixels under the header's lateral converter, percent, and metres.
extern const CustomAttribute cameraSize;
extern const CustomAttribute percentage;
extern const CustomAttribute length;

/// "4.2.10", from three fields whose names the target lists with ", " between them.
extern const CustomAttribute softwareVersion;
/// A time from its seconds since 1970.
extern const CustomAttribute timeStamp;
/// A time from a text such as "Tue Jul 14 14:05:00 2009", which is local wall-clock time.
extern const CustomAttribute softwareDate;

/// The display names that the classic, XYZ and ASCII headers all have.
std::span<const layout::Display> CommonDisplayNames();

}  // namespace Vosk::Dodivizod::Storage::Classic
