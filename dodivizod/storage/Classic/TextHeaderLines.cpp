/*
 * Reads and writes the text header from one table that lists, line by line, which classic fields
 * stand there and in what order. ReadHeaderLines finds the version by its format line, then
 * ParseLine takes the values off the front of each line and puts them into the header;
 * FormatHeaderLines walks the same lines and prints the values. Both sides take a field's type and
 * length from DatHeaderMap, so a change to the table or the map changes reading and writing
 * together. The serial number is the one special case: the long one may stand in the place of the
 * short one.
 */
#include "dodivizod/storage/Classic/TextHeaderLines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "dodivizod/storage/Classic/ClassicFields.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"

namespace Vosk::Dodivizod::Storage::Classic {
namespace {

using Header = FixedHeaderDataAttributes;

/// Values with a blank between them, each written as its field's type demands. A text is the last of its line.
struct Line {
    // Names fill the array from the front, and Fields stops at the first unused slot. The line
    // that begins with `attr.acq_type` uses all ten, so a longer line needs a larger array.
    std::array<std::string_view, 10> names;
    // Only writing uses this, behind the last value of the line; ParseLine does not look at it.
    std::string_view end = lineEnd;

    std::span<const std::string_view> Fields() const { return {names.begin(), std::ranges::find(names, "")}; }
};

// The order of lines and names is the file's order, since values are told apart by position alone.
// The zoom line must stay last, because LinesOf drops the last row for a version without it.
constexpr auto headerLines = std::to_array<Line>({
    {{"swinfo.type", "swinfo.vers.maj", "swinfo.vers.min", "swinfo.vers.bug", "swinfo.date"}},
    {{"ac_org_x", "ac_org_y", "ac_width", "ac_height", "ac_n_buckets", "ac_range"}},
    {{"cn_org_x", "cn_org_y", "cn_width", "cn_height"}},
    {{"attr.comment"}},
    {{"attr.part_ser_num"}},
    {{"attr.part_name"}},
    {{"attr.source", "attr.intf_scale_factor", "attr.wavelength_in", "attr.num_aperture", "attr.obliquity_factor",
      "attr.magnification", "attr.lateral_res", "attr.time_stamp"}},
    {{"attr.camera_width", "attr.camera_height", "attr.sys_type", "attr.sys_board", shortSerial, "attr.inst_id",
      "attr.obj_name"}},
    {{"attr.acq_type", "attr.intens_avg_cnt", "attr.ramp_cal", "attr.ramp_gain", "attr.sfac_limit", "attr.sw_llc",
      "attr.target_range", "attr.light_level_pct", "attr.min_mod", "attr.min_mod_count"}},
    {{"attr.phase_res", "attr.phase_avg_cnt", "attr.min_area", "attr.discon_action", "attr.discon_filter",
      "attr.connect_order", "attr.rem_tilt_bias", "attr.sign", "attr.codev_type"}},
    {{"attr.sub_sys_err", "attr.sys_err_file_name"}},
    {{"attr.refractive_index", "attr.part_thickness"}},
    {{"attr.zoom_descr"}, "\n"},
});

std::span<const Line> LinesOf(const TextFormat& format) {
    // All 13 rows with the zoom line, the first 12 without it.
    return std::span(headerLines).first(headerLines.size() - (format.hasZoomLine ? 0 : 1));
}

std::string Quoted(std::string text, std::size_t width) {
    // A line end inside the text would split the header line and shift every field behind it. A
    // whole `lineEnd` becomes a single blank, and so does a lone character of it.
    for (std::size_t at = 0; (at = text.find_first_of(lineEnd, at)) != std::string::npos;)
        text.replace(at, text.compare(at, lineEnd.size(), lineEnd) == 0 ? lineEnd.size() : 1, " ");
    // Pads a short text with blanks, which ConsumeQuoted trims off again, and cuts a long one.
    // With a width of 7, "ab" gets five blanks before the closing quote.
    text.resize(width, ' ');
    return '"' + text + '"';
}

/// A reader refuses the text of a float that is not finite.
void RequireFinite(std::string_view name, double number) {
    if (!std::isfinite(number)) throw DoesNotFit(name, FormatShortest(number));
}

std::string FormatField(const Header& header, std::string_view name) {
    // A long serial other than 0 is printed in the short one's place, with its own type. ParseLine
    // is the counterpart that reads such a number back.
    if (name == shortSerial && header.Get<std::int32_t>(longSerial) != 0) name = longSerial;
    const HeaderFieldInfo& field = *DatHeaderMap().Find(name);
    switch (field.type) {
        case AttributeType::String: return Quoted(header.Get<std::string>(name), field.length - 1);
        case AttributeType::Float: {
            const auto number = header.Get<double>(name);
            RequireFinite(name, number);
            return FormatGeneral(number);
        }
        case AttributeType::Int32: return std::to_string(header.Get<std::int32_t>(name));
        default: return std::to_string(header.Get<std::int16_t>(name));  // With a sign, even for `ac_range`.
    }
}

// Each of these takes a value off the front of a line, and answers absence when there is none.

/// The text may hold quotes itself, so only the line's last one closes it. One of full width needs none.
AttributeValue ConsumeQuoted(std::string_view& line, std::size_t width) {
    if (!line.starts_with('"')) return {};
    const std::string_view rest = std::exchange(line, {}).substr(1);
    // Without a closing quote `rfind` gives `npos`, so the width decides. With a width of 4, an
    // unclosed abcdef yields abcd, while an unclosed ab is shorter than the width and yields
    // absence.
    const std::size_t size = std::min(rest.rfind('"'), width);
    return size <= rest.size() ? std::string(TrimWhitespace(rest.substr(0, size))) : AttributeValue();
}

/// A field keeps a float, and one beyond the float's range is as damaged as "inf".
AttributeValue ConsumeFloat(std::string_view& line, std::string_view ends) {
    const std::optional<float> number = ConsumeNumberWord<float>(line, ends);
    return number ? AttributeValue(*number) : AttributeValue();
}

/// The bits of a `T`, written with or without a sign.
template <class T>
AttributeValue ConsumeInteger(std::string_view& line, std::string_view ends) {
    const std::optional<std::int64_t> number = ConsumeNumberWord<std::int64_t>(line, ends);
    // The range runs from the signed minimum to the unsigned maximum. For 16 bits that is -32768
    // to 65535, and 65535 becomes -1, which has the same bits.
    const bool fits = number && *number >= std::numeric_limits<T>::min() &&
                      *number <= std::numeric_limits<std::make_unsigned_t<T>>::max();
    return fits ? static_cast<T>(*number) : AttributeValue();
}

// The short serial is read with the long one's type, so its place can take the larger number that
// FormatField may write there. The name must be in DatHeaderMap, as the result of the search is
// not tested.
const HeaderFieldInfo& FieldOf(std::string_view name) {
    return *DatHeaderMap().Find(name == shortSerial ? longSerial : name);
}

/// A number ends at white space, or at the quote that opens a text behind it.
AttributeValue ConsumeField(std::string_view& line, std::string_view name, bool textFollows) {
    const HeaderFieldInfo& field = FieldOf(name);
    const std::string_view ends = textFollows ? "\"" : "";
    switch (field.type) {
        case AttributeType::String: return ConsumeQuoted(line, field.length - 1);
        case AttributeType::Float: return ConsumeFloat(line, ends);
        case AttributeType::Int32: return ConsumeInteger<std::int32_t>(line, ends);
        default: return ConsumeInteger<std::int16_t>(line, ends);
    }
}

// Each value is removed from `text` before the next one is read, so the fields must be taken in
// table order. What remains behind the last field is ignored.
void ParseLine(std::string_view text, const Line& line, Header& header) {
    const std::span<const std::string_view> fields = line.Fields();
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const std::string_view name = fields[index];
        const bool textFollows = index + 1 < fields.size() && FieldOf(fields[index + 1]).type == AttributeType::String;
        const AttributeValue value = ConsumeField(text, name, textFollows);
        // Fields before the bad one have already been entered, so a failure leaves the header
        // partly filled.
        if (TypeOf(value) == AttributeType::None)
            throw Failure(StatusCode::InvalidContent, "The header has no valid " + std::string(name));
        header.Put(name, value);
        // A serial of 70000 also goes into the long field, from which FormatField later writes it.
        // One of 65535 or less leaves the long field as it was.
        if (name == shortSerial && std::get<std::int32_t>(value) > std::numeric_limits<std::uint16_t>::max())
            header.Put(longSerial, value);
        text = TrimLeadingWhitespace(text);
    }
}

}  // namespace

const TextFormat* FindTextFormat(TextReader& reader, std::span<const TextFormat> versions) {
    const std::string_view text = reader.Lookahead();
    const std::size_t size = text.find_first_of(lineEnd);
    // Only a lookahead no longer than `longestLine` shows that the file itself ends here. A longer
    // text without a line end is compared whole below, so without a match it counts as an unknown
    // format and not as a short file.
    if (size == std::string_view::npos && text.size() <= TextReader::longestLine)
        throw Failure(StatusCode::ShortRead, "The file ends inside its first line");
    for (const TextFormat& version : versions) {
        if (EqualsIgnoringCase(text.substr(0, size), version.formatLine)) return &version;
    }
    return nullptr;
}

FieldTable MakeTextHeaderMap(const TextFormat& format) {
    FieldTable table;
    const auto add = [&](std::string_view name) {
        // A copy, so the flags added below stay out of the shared map.
        HeaderFieldInfo field = *DatHeaderMap().Find(name);
        if (name.starts_with("ac_")) field.flags |= HeaderFieldInfo::Hidden;
        if (name == "swinfo.vers.maj" || name == "attr.time_stamp") field.flags |= HeaderFieldInfo::Protected;
        table.Add(name, field);
    };
    for (const Line& line : LinesOf(format)) std::ranges::for_each(line.Fields(), add);
    // No line names this field, but ParseLine may fill it and FormatField reads it.
    add(longSerial);
    return table;
}

void ReadHeaderLines(TextReader& reader, std::span<const TextFormat> versions, Header& header) {
    const TextFormat* const format = FindTextFormat(reader, versions);
    if (format == nullptr) throw Failure(StatusCode::InvalidContent, "Unknown format line");
    // FindTextFormat only looks ahead, so the format line still has to be taken before the fields
    // are read.
    reader.SkipLine();
    for (const Line& line : LinesOf(*format)) ParseLine(reader.RequireLine(), line, header);
    // This also catches a wrong number of lines: a zoom line under a version that has none stands
    // where the mark is expected.
    if (reader.RequireLine() != std::string(1, closingMark))
        throw Failure(StatusCode::InvalidContent, "The header lacks its closing line");
}

std::string FormatHeaderLines(const TextFormat& format, const Header& header) {
    std::string text = std::string(format.formatLine).append(lineEnd);
    for (const Line& line : LinesOf(format)) {
        // The last field is recognised by its name, so a name must not occur twice in one line.
        for (const std::string_view name : line.Fields())
            text.append(FormatField(header, name)).append(name == line.Fields().back() ? line.end : " ");
    }
    return text.append(closingLine);
}

}  // namespace Vosk::Dodivizod::Storage::Classic
