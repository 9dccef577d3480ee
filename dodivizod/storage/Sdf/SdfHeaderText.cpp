// The lines of an SDF header, read into its fields and printed from them.

#include <algorithm>
#include <array>
#include <cmath>

#include "dodivizod/storage/FixedHeader/TextReader.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"
#include "dodivizod/storage/Sdf/SdfDataAttributes.h"
#include "dodivizod/storage/Sdf/SdfDate.h"

namespace Vosk::Dodivizod::Storage::Sdf {
namespace {

constexpr std::size_t longestEntryLine = 256;
constexpr std::size_t longestOtherLine = 128;
// No `writtenKey` may be longer than this, since `WriteHeader` subtracts its length without a
// check and the difference would wrap around. The longest now has 11 characters.
constexpr std::size_t keyWidth = 16;

enum class Kind { Name, Date, Integer, Real, Flag };

/// One line of "key = value".
struct Entry {
    std::string_view key;
    std::string_view field;
    Kind kind;
    /// For the lines that say how the values are stored: what is written, whatever the field holds.
    std::string_view fixedValue{};
    /// Where the key is written in another case than a reader's message has it.
    std::string_view writtenKey = key;
};

// The order is that of the lines in the file: `ReadHeader` expects entry n on the nth line after
// the version, `WriteHeader` prints them so, and `HeaderWriteFailure` turns a line count into an
// index here.
constexpr auto entries = std::to_array<Entry>({
    {"ManufacID", "manufacID", Kind::Name, {}, "ManufacId"},
    {"CreateDate", "createDate", Kind::Date},
    {"ModDate", "modDate", Kind::Date},
    {"NumPoints", "width", Kind::Integer},
    {"NumProfiles", "height", Kind::Integer},
    {"Xscale", "xScale", Kind::Real},
    {"Yscale", "yScale", Kind::Real},
    {"Zscale", "zScale", Kind::Real},
    {"Zresolution", "zResolution", Kind::Real},
    {"Compression", "compression", Kind::Flag, "0"},
    {"DataType", "dataType", Kind::Integer, "7"},
    {"CheckType", "checkType", Kind::Flag, "0"},
});

template <class T>
std::optional<AttributeValue> IfAny(const std::optional<T>& value) {
    // An empty optional must stay empty, which `ReadHeader` takes for a faulty line. It must not
    // become a value of type None, which would merely clear the field.
    return value ? std::optional<AttributeValue>(*value) : std::nullopt;
}

/// Nothing unless the line has the entry's key and a value of its kind. A date that gives none is absent.
std::optional<AttributeValue> ParseEntry(const Entry& entry, std::string_view line) {
    if (!EqualsIgnoringCase(ConsumeWord(line), entry.key) || ConsumeWord(line, 1) != "=") return {};
    std::string_view text = ConsumeWord(line);
    switch (entry.kind) {
        case Kind::Name:
            if (text.empty() || text.size() > longestManufacturer) return std::nullopt;
            return std::string(text);
        case Kind::Date: {
            if (text.empty() || text.size() > dateLength) return std::nullopt;
            const std::optional<TimeStampRecord> date = ParseSdfDate(text);
            // Text of an acceptable length that gives no date, such as twelve letters, is still a
            // valid line: the optional holds an empty value, and `ReadHeader` clears the field and
            // reads on. Only an empty or overlong text refuses the file.
            return date ? AttributeValue(*date) : AttributeValue();
        }
        case Kind::Real: return IfAny(ConsumeNumberWord<double>(text));
        default: break;
    }
    const std::optional<std::int32_t> number = ConsumeNumberWord<std::int32_t>(text);
    // A flag of 300 is kept as 1, so it fits the one-byte field and still counts as set when
    // `ReadHeader` tests it.
    return number && entry.kind == Kind::Flag ? std::int32_t{*number != 0 ? 1 : 0} : IfAny(number);
}

/// Nothing for a value that could not be read back.
std::optional<std::string> FormatValue(const Entry& entry, const SdfDataAttributes& header) {
    // The field is not consulted here, so a header whose compression field holds 1 is still
    // written with 0, which is how the values are stored.
    if (!entry.fixedValue.empty()) return std::string(entry.fixedValue);
    switch (entry.kind) {
        case Kind::Name: {
            auto name = header.Get<std::string>(entry.field);
            // `ParseEntry` takes a single word as the name, so "AB CD" would come back as "AB",
            // and an empty name would make the line faulty.
            return name.empty() || std::ranges::any_of(name, IsSpace) ? std::nullopt : std::optional(std::move(name));
        }
        case Kind::Date: {
            const std::optional<TimeStampRecord> date = ValueAs<TimeStampRecord>(header.GetField(entry.field));
            return date ? FormatSdfDate(*date) : std::nullopt;
        }
        case Kind::Real: {
            const auto number = header.Get<double>(entry.field);
            return std::isfinite(number) ? std::optional(FormatGeneral(number)) : std::nullopt;
        }
        default: return std::to_string(header.Get<std::int32_t>(entry.field));
    }
}

Failure EntryNotWritten(std::string_view key) {
    return Failure(StatusCode::WriteFailed, "Failed to write " + std::string(key) + " header entry");
}

[[noreturn]] void RefuseToWrite(std::string_view key) { throw EntryNotWritten(key); }

[[noreturn]] void Refuse(const std::string& message) { throw Failure(StatusCode::InvalidContent, message); }

void ReadDelimiter(TextReader& reader) {
    const char* const message = "Failed to read header/data delimiter";
    const std::optional<std::string> line = reader.ReadLine(longestOtherLine);
    if (!line) throw Failure(StatusCode::ReadFailed, message);
    std::string_view words = *line;
    // Only the first word counts; whatever follows it on the line is ignored.
    if (ConsumeWord(words) != delimiter) Refuse(message);
}

}  // namespace

std::uint64_t SdfDataAttributes::ReadHeader(const File& file, std::uint64_t offset) {
    // The filer has seen the first character.
    TextReader reader(file, offset + 1);
    // The limit is one less because the first character, already passed over, belongs to this line
    // too. That character is not part of the field, and `WriteHeader` puts it back as "a".
    const std::optional<std::string> version = reader.ReadLine(longestOtherLine - 1);
    if (!version) throw Failure(StatusCode::ReadFailed, "Failed to read file version line");
    Put("version", *version);

    for (const Entry& entry : entries) {
        // A line that cannot be had becomes an empty one, which lacks the key, so the failure
        // names the entry that was expected there.
        const std::optional<AttributeValue> value = ParseEntry(entry, reader.ReadLine(longestEntryLine).value_or(""));
        if (!value) Refuse("Failed to read " + std::string(entry.key) + " header entry");
        if (TypeOf(*value) == AttributeType::None) {
            Clear(entry.field);
        } else {
            Put(entry.field, *value);
        }
    }
    ReadDelimiter(reader);

    // These checks wait until the delimiter has been read, so a malformed line is reported ahead
    // of an unsupported setting.
    if (GetCameraWindow().IsEmpty()) Refuse("NumPoints or NumProfiles size is less than or equal to zero");
    if (Get<int>("compression") != 0) Refuse("Compression not supported");
    if (Get<int>("checkType") != 0) Refuse("Check Sum not supported");
    // The data runs from behind the delimiter line to the end of the file, closing delimiter
    // included. With an offset of 0, a position of 400 and a file of 1000 bytes, the data size is
    // 600 and the header length returned is 400.
    SetDataSize(file.Size() - reader.Position());
    return reader.Position() - offset;
}

std::string SdfDataAttributes::WriteHeader() const {
    const auto version = Get<std::string>("version");
    // A line end inside the version would add a line and push each entry out of the place where
    // `ReadHeader` looks for it.
    if (std::ranges::any_of(version, IsLineEnd)) RefuseToWrite("Version");

    std::string header = ("a" + version).append(lineEnd);
    for (const Entry& entry : entries) {
        const std::optional<std::string> value = FormatValue(entry, *this);
        if (!value) RefuseToWrite(entry.writtenKey);
        // Pads the key so that the equals signs line up: "Xscale" gets ten spaces.
        header.append(entry.writtenKey).append(keyWidth - entry.writtenKey.size(), ' ');
        header.append("= ").append(*value).append(lineEnd);
    }
    return header.append(delimiter).append(lineEnd);
}

Failure SdfDataAttributes::HeaderWriteFailure(std::uint64_t written) const {
    // No value holds a line end, so the line ends before the first byte left out count the lines written whole.
    const std::string header = WriteHeader();
    const auto line = static_cast<std::size_t>(std::ranges::count(std::string_view(header).substr(0, written), '\n'));
    if (line == 0) return EntryNotWritten("Version");
    if (line <= entries.size()) return EntryNotWritten(entries[line - 1].writtenKey);
    return Failure(StatusCode::WriteFailed, "Failed to write header/data seperator");
}

}  // namespace Vosk::Dodivizod::Storage::Sdf
