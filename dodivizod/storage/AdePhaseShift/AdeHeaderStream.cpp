/*
 * Reads and writes a header as a chain of tagged records closed by an end tag, with an id in front
 * when the header starts the file. Reader and writer both pass through TransferFields, which asks
 * for the fields in the order of the record tables, so the two directions share one layout. The
 * reader puts each value into the header attributes as it goes. The writer collects the bytes
 * together with the name of each piece, so that a write that stopped early can be traced to a
 * field. Malformed input leaves as a thrown Failure that names the place.
 */
#include "dodivizod/storage/AdePhaseShift/AdeHeaderStream.h"

#include <algorithm>
#include <array>
#include <vector>

#include "dodivizod/storage/AdePhaseShift/AdeRecords.h"
#include "dodivizod/storage/Core/ByteOrder.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {
namespace {

/// The name of a place in the header, for a failure's message.
using Place = const std::string&;

std::string PlaceOf(int tag, std::string_view part) {
    // The dimension label's place has two dots, as in "ReferenceTag3..dimLabel": hosts know its message in that
    // form, so it stays.
    return "ReferenceTag" + std::to_string(tag) + (part == "dimLabel" ? ".." : ".") + std::string(part);
}

// The exception leaves ReadAdeHeader at once, and fields loaded before it keep their new values.
void Require(bool sound, Place place) {
    if (!sound) throw Failure(StatusCode::ReadFailed, place);
}

/// Moves a record's fields in the direction of `stream`, a reader or a writer.
template <class Stream>
void TransferFields(Stream& stream, const Record& record) {
    for (const RecordField& field : record.fields) {
        const std::string name(field.name);
        const std::string place = PlaceOf(record.tag, name);
        switch (field.kind) {
            case RecordField::Int8: stream.template Number<std::int8_t>(name, place); break;
            case RecordField::Int16: stream.template Number<std::int16_t>(name, place); break;
            case RecordField::Float: stream.template Number<float>(name, place); break;
            case RecordField::CountedText: stream.CountedText(name, place); break;
            case RecordField::FixedText: stream.FixedText(name, static_cast<std::size_t>(field.capacity), place); break;
            case RecordField::Fiducials: {
                // The reader returns the count from the file and the writer the one from the
                // header, so the check below holds in both directions.
                const int count = stream.template Number<std::int16_t>(name + ".count", place + " count");
                // The header has fields for `capacity` points, so a larger count would address
                // names that do not exist.
                Require(count <= field.capacity, place + " count");
                // With a count of zero or less nothing follows, not even autoPositioning.
                if (count < 1) break;
                stream.template Number<std::int16_t>(name + ".autoPositioning", place + " autoPositioning");
                // All x values come before the first y: two points are stored as x, x, y, y.
                for (int i = 0; i < count; ++i)
                    stream.template Number<float>(FiducialField(name, 'x', i), place + " X values");
                for (int i = 0; i < count; ++i)
                    stream.template Number<float>(FiducialField(name, 'y', i), place + " Y values");
            }
        }
    }
}

class RecordReader {
public:
    // Keeps references, so the header and the file must outlive the reader.
    RecordReader(FixedHeaderDataAttributes& header, const File& file, std::uint64_t offset)
        : header_(header), file_(file), position_(offset) {}

    std::uint64_t Position() const { return position_; }

    void ReadRecord(const Record& record) {
        Expect(record.tag, PlaceOf(record.tag, "referenceTag"));
        // The size stands before the payload, so the end is known before the fields are read. If
        // the payload starts at 100 with size 20 and the known fields take 12 bytes, reading goes
        // on at 120 and not at 112. A record without a size gets 0, which leaves the position
        // after its fields.
        const std::uint64_t end = record.kind == Record::Extensible ? ReadPayloadEnd(record.tag, record.tag) : 0;
        TransferFields(*this, record);
        // The known fields are there even when the size leaves them no room.
        position_ = std::max(position_, end);
    }

    // Each tag other than the end tag must be followed by a mark and a size, as that size is the
    // one way to step over it. Afterwards the position is just behind the end tag.
    void SkipToEndTag() {
        // An unknown record has no name, so its messages borrow those of two known ones.
        const std::string place = PlaceOf(endTag, "referenceTag");
        while (Read<std::int16_t>(place) != endTag) position_ = ReadPayloadEnd(1102, 1251);
    }

    // The value reaches the header before the caller can check it, so a rejected id or count is
    // already stored.
    template <class T>
    T Number(std::string_view field, Place place) {
        const T value = Read<T>(place);
        header_.Load(field, value);
        return value;
    }

    // The length is one unsigned byte, so a text has 0 to 255 characters.
    void CountedText(std::string_view field, Place place) {
        FixedText(field, Read<std::uint8_t>(place + " length"), place + " value");
    }

    /// The field cuts a text that is too long for it.
    void FixedText(std::string_view field, std::size_t length, Place place) {
        // The full length is read even when the field cuts the text, so the position stays right
        // for what follows.
        std::string text(length, '\0');
        ReadBytes(std::as_writable_bytes(std::span(text)), place);
        header_.Put(field, text);
    }

private:
    // Takes two tags because the messages for mark and size may name different records.
    std::uint64_t ReadPayloadEnd(int tagOfMark, int tagOfSize) {
        Expect(tagMark, PlaceOf(tagOfMark, "tagMark"));
        const std::string place = PlaceOf(tagOfSize, "tagSize");
        const auto size = Read<std::int16_t>(place);
        // A negative size would turn into a huge unsigned one and throw the position far off.
        Require(size >= 0, place + " value");
        return position_ + static_cast<std::uint64_t>(size);
    }

    // A short read fails with the plain place, a wrong value with " value" behind it, so the
    // messages tell the two apart.
    template <class T>
    void Expect(T value, Place place) {
        Require(Read<T>(place) == value, place + " value");
    }

    template <class T>
    T Read(Place place) {
        std::array<std::byte, sizeof(T)> bytes{};
        ReadBytes(bytes, place);
        return Load<T>(bytes.data());
    }

    void ReadBytes(std::span<std::byte> bytes, Place place) {
        // ReadSome may deliver fewer bytes at the end of the file. That fails here, before the
        // position moves.
        Require(file_.ReadSome(position_, bytes) == bytes.size(), place);
        position_ += bytes.size();
    }

    FixedHeaderDataAttributes& header_;
    const File& file_;
    std::uint64_t position_;
};

class RecordWriter {
public:
    explicit RecordWriter(const FixedHeaderDataAttributes& header) : header_(header) {}

    const std::string& Bytes() const { return bytes_; }

    /// The place of the field or mark that byte `offset` belongs to; the last one for an offset behind the bytes.
    const std::string& PlaceAt(std::size_t offset) const {
        // Finds the first piece that ends behind the offset. With ends 2, 4 and 8, offset 3 gives
        // the second piece and offset 4 the third, while 20 is cut to 7 and gives the third as
        // well. There must be at least one byte, which WriteRecords ensures with its end tag.
        return std::ranges::upper_bound(pieces_, std::min(offset, bytes_.size() - 1), {}, &Piece::end)->place;
    }

    void WriteRecord(const Record& record) {
        // The size comes before the payload, so the fields go into a writer of their own first.
        RecordWriter payload(header_);
        TransferFields(payload, record);
        Write(record.tag, PlaceOf(record.tag, "referenceTag"));
        if (record.kind == Record::Extensible) {
            Write(tagMark, PlaceOf(record.tag, "tagMark"));
            // The size is a signed 16-bit number, so a payload may have at most 32767 bytes.
            Write(static_cast<std::int16_t>(payload.bytes_.size()), PlaceOf(record.tag, "tagSize"));
        }
        // The payload counts its ends from zero. With 8 bytes already here, an end of 2 becomes
        // 10. This must happen before the bytes are appended, as they change the base.
        for (const Piece& piece : payload.pieces_) pieces_.push_back({bytes_.size() + piece.end, piece.place});
        bytes_ += payload.bytes_;
    }

    template <class T>
    T Number(std::string_view field, Place place) {
        const T value = header_.Get<T>(field);
        Write(value, place);
        return value;
    }

    void CountedText(std::string_view field, Place place) {
        const auto text = header_.Get<std::string>(field);
        // The length has one byte, so the text must not exceed 255 characters.
        Write(static_cast<std::uint8_t>(text.size()), place + " length");
        Append(text, place + " value");
    }

    void FixedText(std::string_view field, std::size_t length, Place place) {
        auto text = header_.Get<std::string>(field);
        // Brings the text to the fixed width: a shorter one is filled with zero bytes, a longer
        // one is cut.
        text.resize(length);
        Append(text, place);
    }

    template <class T>
    void Write(T value, Place place) {
        std::array<std::byte, sizeof(T)> bytes{};
        Store(bytes.data(), value);
        Append({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, place);
    }

private:
    /// The bytes of a field or mark end at `end`, and begin where those of the piece before end.
    struct Piece {
        std::size_t end;
        std::string place;
    };

    void Append(std::string_view bytes, Place place) {
        bytes_ += bytes;
        // An empty text adds no piece, so the ends rise strictly, as the search in PlaceAt
        // expects.
        if (!bytes.empty()) pieces_.push_back({bytes_.size(), place});
    }

    const FixedHeaderDataAttributes& header_;
    std::string bytes_;
    std::vector<Piece> pieces_;
};

RecordWriter WriteRecords(const FixedHeaderDataAttributes& header, std::uint64_t offset) {
    RecordWriter writer(header);
    // A header further inside a file has no id, and ReadAdeHeader follows the same rule.
    if (offset == 0) Require(IsKnownId(writer.Number<std::int16_t>("id", "id")), "id value");
    for (const Record& record : AdeRecords()) writer.WriteRecord(record);
    writer.Write(endTag, PlaceOf(endTag, "referenceTag"));
    return writer;
}

}  // namespace

std::uint64_t ReadAdeHeader(FixedHeaderDataAttributes& header, const File& file, std::uint64_t offset) {
    RecordReader reader(header, file, offset);
    if (offset == 0) {
        Require(IsKnownId(reader.Number<std::int16_t>("id", "id")), "id value");
    } else {
        // No id is stored at this offset, so 0 replaces whatever the header held before.
        header.Put("id", 0);
    }
    // The known records must all be there and in this order; unknown ones may follow, up to the
    // end tag.
    for (const Record& record : AdeRecords()) reader.ReadRecord(record);
    reader.SkipToEndTag();
    // The length of the header in the file, end tag included.
    return reader.Position() - offset;
}

std::string WriteAdeHeader(const FixedHeaderDataAttributes& header, std::uint64_t offset) {
    return WriteRecords(header, offset).Bytes();
}

// Builds the bytes again to find where the write stopped, so it needs the same header and offset
// as the WriteAdeHeader call that produced them.
Failure AdeHeaderWriteFailure(const FixedHeaderDataAttributes& header, std::uint64_t offset, std::uint64_t written) {
    return Failure(StatusCode::ReadFailed, WriteRecords(header, offset).PlaceAt(written));
}

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
