#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"
#include "dodivizod/storage/FixedHeader/TextReader.h"

// The header of an XYZ or ASCII file: a format line, some of the classic fields on fixed lines, and a closing line.
namespace Vosk::Dodivizod::Storage::Classic {

/// Alone on its line, it closes the header and each block of values.
inline constexpr char closingMark = '#';
inline constexpr std::string_view closingLine = "#\r\n";

/// One version of a text header.
struct TextFormat {
    std::string_view formatLine;
    bool hasZoomLine = false;
};

/// The version that the next line announces, without taking that line; null when it announces none of them. Fails with
/// `ShortRead` when the file ends before the line does.
const TextFormat* FindTextFormat(TextReader& reader, std::span<const TextFormat> versions);

/// The classic fields that such a header carries.
FieldTable MakeTextHeaderMap(const TextFormat& format);

/// Reads a whole header. Fails with `ShortRead` at the end of the file and with `InvalidContent` for a wrong line.
void ReadHeaderLines(TextReader& reader, std::span<const TextFormat> versions, FixedHeaderDataAttributes& header);
/// Fails with `WriteFailed` for a float field that is not finite, which a reader would refuse.
std::string FormatHeaderLines(const TextFormat& format, const FixedHeaderDataAttributes& header);

}  // namespace Vosk::Dodivizod::Storage::Classic
