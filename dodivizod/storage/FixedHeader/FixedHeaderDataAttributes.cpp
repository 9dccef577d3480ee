/*
 * Keeps a header as an image in memory, gives typed access to its fields by name, and moves it to
 * and from the file. `LoadHeader` parses a stored header; setters alter the image, and
 * `StoreItems` or `SaveHeader` writes it through `Store` and `Append`. The state decides what may
 * happen: a new header accepts changes to fixed fields and goes to the end of the file, one in the
 * file is overwritten where it stands, and an unreadable one refuses writes. A write that fails
 * puts back the image and, as far as it can, the file.
 */
#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

#include "dodivizod/storage/Core/Names.h"
#include "dodivizod/storage/FixedHeader/OutputStream.h"

namespace Vosk::Dodivizod::Storage {
namespace {

/// Fails with `WriteFailed` when a setter or a write may not give the field `value` (`LacksFieldValueAs`): any number
/// stored for it would be made up.
void RequireFieldValue(std::string_view name, const HeaderFieldInfo& field, const AttributeValue& value) {
    // A number for a time field is judged as whole seconds, since it will replace just the stamp's
    // time and is not a stamp itself.
    const bool seconds = field.type == AttributeType::TimeStamp && IsNumeric(TypeOf(value));
    if (LacksFieldValueAs(value, seconds ? AttributeType::Int64 : field.type))
        throw DoesNotFit(name, FormatShortest(*ValueAs<double>(value)));
}

/// `value` in the field's type; a number that is set on a time field counts as seconds. Absence when the field
/// cannot take the value's kind. What a file holds needs no more than a value in that type; anything else must
/// pass `RequireFieldValue`.
AttributeValue InFieldType(const HeaderImage& image, std::string_view name, const HeaderFieldInfo& field,
                           const AttributeValue& value, bool fromFile = false) {
    const bool seconds = field.type == AttributeType::TimeStamp && IsNumeric(TypeOf(value));
    const AttributeType type = seconds ? AttributeType::Int64 : field.type;
    if (!fromFile) RequireFieldValue(name, field, value);
    if (LacksValueAs(value, type)) throw DoesNotFit(name, FormatShortest(*ValueAs<double>(value)));
    if (!seconds) return ConvertValue(value, field.type);
    // The stamp already in the image is the base, so that setting the seconds keeps whatever else
    // the record holds. A field that gives no stamp starts from an empty one.
    auto stamp = ValueAs<TimeStampRecord>(image.Read(field)).value_or(TimeStampRecord{});
    stamp.time = *ValueAs<std::int64_t>(value);
    return stamp;
}

}  // namespace

Failure DoesNotFit(std::string_view field, const std::string& value) {
    return Failure(StatusCode::WriteFailed, value + " does not fit the header field " + std::string(field));
}

AttributeValue FixedHeaderDataAttributes::GetField(std::string_view field) const {
    const HeaderFieldInfo* const info = FindStoredField(field);
    return info != nullptr ? image_.Read(*info) : AttributeValue();
}

// Converts with the lenient rules of a file's value first, and applies the strict ones only once
// the value is known not to be the field's own. A name in neither table is ignored without a
// failure.
void FixedHeaderDataAttributes::Set(std::string_view field, const AttributeValue& value) {
    const HeaderFieldInfo* const info = FindStoredField(field);
    if (info == nullptr) return;
    const AttributeValue converted = InFieldType(image_, field, *info, value, true);
    // A value of a kind that the field cannot take changes nothing and raises no failure.
    if (TypeOf(converted) == AttributeType::None) return;

    // Compared as the field stores it, in its own type, so that a number is held to its last bit. A fixed field of a
    // stored header takes back its own value, such as the NaN of a bag exported from it, which no setter could give.
    const bool fixed = state_ != State::New && IsFixed(*info);
    bool ownValue = false;
    if (fixed) {
        // Writing to a copy and comparing whole images shows whether the stored bytes would stay
        // the same, which a comparison of numbers could not do for a NaN, as it never equals
        // itself.
        HeaderImage trial = image_;
        trial.Write(*info, converted);
        ownValue = trial == image_;
    }
    if (!ownValue) {
        RequireFieldValue(field, *info, value);
        if (fixed) RequireNewHeader();
    }
    PrepareFieldWrite(field, *info, converted);
    const HeaderImage before = image_;
    image_.Write(*info, converted);
    // Setting a value that the field already holds leaves the flag alone, so it gives `MustSave`
    // no reason to rewrite the header.
    changed_ = changed_ || image_ != before;
    setFields_.erase(std::string(field));
    RefreshConverters();
}

// Unlike `Set`, this neither guards fixed fields nor marks the header as changed nor refreshes the
// converters. During a store, `Store` does the refresh and restores the image if the write fails.
void FixedHeaderDataAttributes::Put(std::string_view field, const AttributeValue& value) {
    if (const HeaderFieldInfo* const info = FindStoredField(field))
        image_.Write(*info, InFieldType(image_, field, *info, value));
}

// Accepts what a file may hold: the value must fit the field's type, but `RequireFieldValue` is
// not applied.
void FixedHeaderDataAttributes::Load(std::string_view field, const AttributeValue& value) {
    if (const HeaderFieldInfo* const info = FindStoredField(field))
        image_.Write(*info, InFieldType(image_, field, *info, value, true));
}

void FixedHeaderDataAttributes::Clear(std::string_view field) {
    if (const HeaderFieldInfo* const info = FindStoredField(field)) image_.Clear(*info);
}

// Checks by a round trip through the field's type. 9007199254740993 (2^53 + 1) comes back from a
// double as 9007199254740992 and is refused. A field that the header does not have passes.
void FixedHeaderDataAttributes::RequireFits(std::string_view field, std::int64_t value) const {
    const HeaderFieldInfo* const info = FindStoredField(field);
    if (info != nullptr && ValueAs<std::int64_t>(ConvertValue(value, info->type)) != value) {
        throw DoesNotFit(field, std::to_string(value));
    }
}

void FixedHeaderDataAttributes::PutExact(std::string_view field, std::int64_t value) {
    RequireFits(field, value);
    Put(field, value);
}

void FixedHeaderDataAttributes::SetExact(std::string_view field, std::int64_t value) {
    RequireFits(field, value);
    Set(field, value);
}

std::uint64_t FixedHeaderDataAttributes::GetSize(std::string_view field) const {
    const auto size = Get<std::int64_t>(field);
    // Refused before the cast, which would turn -1 into 18446744073709551615.
    if (size < 0)
        throw Failure(StatusCode::InvalidContent,
                      "The header claims " + std::string(field) + " = " + std::to_string(size));
    return static_cast<std::uint64_t>(size);
}

// Carries on after a failure, to restore as much as possible, and answers what is left undone.
// Each part begins with "; " so that the text can follow a failure's message; an empty answer
// means that all was put back.
std::string PutBack(File& file, std::span<const Overwritten> overwritten, std::uint64_t size) {
    std::string left;
    // The last first, so that where two overlap the earliest bytes stay.
    for (std::size_t index = overwritten.size(); index-- > 0;) {
        const Overwritten& former = overwritten[index];
        const std::span<const std::byte> bytes = std::as_bytes(std::span(former.bytes));
        if (file.WriteSome(former.offset, bytes) != bytes.size()) {
            left += "; the header at offset " + std::to_string(former.offset) + " could not be put back";
        }
    }
    if (!file.Truncate(size)) left += "; the file could not be cut back to " + std::to_string(size) + " bytes";
    return left;
}

std::uint64_t FixedHeaderDataAttributes::LoadHeader(const File& file, std::uint64_t offset,
                                                    std::span<const char* const> items) {
    state_ = State::InFile;
    headerOffset_ = offset;
    // With empty tables, lookups by name find no field of a header that was only partly read. The
    // tables are static because `tables_` keeps pointing at them after this call.
    const auto giveUp = [&] {
        static const HeaderTables none;
        tables_ = &none;
        state_ = State::Unreadable;
        changed_ = false;
    };
    try {
        // A header that is rewritten in place is compared with the very bytes that were parsed.
        File::SharedRead read(file, CanRewriteHeader() ? std::optional(offset) : std::nullopt);
        headerSize_ = ReadHeader(file, offset);
        changed_ = false;
        // The bytes that `RequireUnchangedByOthers` later compares and that an undo writes back.
        if (CanRewriteHeader()) storedHeader_ = read.Bytes(headerSize_);
        for (const char* const item : items) {
            // The size itself is not used: the call fails for a shape that is negative or too
            // large to hold as doubles, so such a header is refused on loading.
            if (const std::optional<DataInfo> info = GetDataInfo(item)) info->BytesAt(sizeof(double));
        }
        return GetElementEnd(file);
    } catch (const Failure& failure) {
        // Kept so that later writes report the lock as the cause, and not a header that was never
        // created.
        if (failure.GetStatus().GetCode() == StatusCode::LockTimeout) lockedOut_ = failure.what();
        giveUp();
        throw;
    } catch (...) {
        giveUp();
        throw;
    }
}

// A header that is already in the file must still match the bytes last read or written here; a new
// one has nothing to compare with.
void FixedHeaderDataAttributes::StoreItems(File::ExclusiveLock& step, std::span<const char* const> items,
                                           const std::function<void()>& update,
                                           const std::function<void(OutputStream&)>& write) {
    RequireSettable();
    if (IsHeaderInFile()) RequireUnchangedByOthers(step.GetFile());
    Store(step, items, update, write);
}

// Answers whether `SaveHeader` has work to do, and fails if there are changes that cannot be
// saved. A new header for which `PrepareHeaderWithoutData` answers false is passed over without a
// failure.
bool FixedHeaderDataAttributes::MustSave(const File& file) {
    if (!changed_) return false;
    if (!IsHeaderInFile() && !PrepareHeaderWithoutData()) return false;
    if (!CanRewriteHeader()) RequireNewHeader();
    RequireSettable();
    if (IsHeaderInFile()) RequireUnchangedByOthers(file);
    return true;
}

Overwritten FixedHeaderDataAttributes::SaveHeader(File::ExclusiveLock& step) {
    // Copied before the store, which replaces `storedHeader_`. For a new header the bytes are
    // empty, as it overwrites nothing.
    Overwritten former{headerOffset_, IsHeaderInFile() ? storedHeader_ : std::string()};
    Store(
        step, {}, [] {}, [](OutputStream& /*out*/) {});
    return former;
}

// Everything that can be refused from the header alone is settled here before `Append` touches the
// file. `update` runs on the image first, since the bytes and the items' positions are both taken
// from its result.
void FixedHeaderDataAttributes::Store(File::ExclusiveLock& step, std::span<const char* const> items,
                                      const std::function<void()>& update,
                                      const std::function<void(OutputStream&)>& write) {
    const std::uint64_t fileSize = step.Size();
    const auto forEachItem = [&](const auto& check) {
        for (const char* const item : items) {
            if (const std::optional<DataInfo> info = GetDataInfo(item)) check(item, *info);
        }
    };
    if (IsHeaderInFile()) {
        // New blocks would fill the gap of one that was cut short, and pass for its values.
        forEachItem([&](const char* item, const DataInfo& info) { info.RequireStored(item, fileSize); });
    } else {
        // Set before `update` runs, as a new header goes to the end of the file as it is now.
        headerOffset_ = fileSize;
    }

    const HeaderImage before = image_;
    try {
        update();
        if (!IsHeaderInFile()) PrepareHeaderForSave();
        const std::string header = WriteHeader();
        // A new header takes its size from the bytes just made. The size of a stored one stays as
        // loaded, so that `Append` can tell when it would no longer fit its place.
        if (!IsHeaderInFile()) headerSize_ = header.size();
        forEachItem([](const char* /*item*/, const DataInfo& info) {
            RequireWithinLimit(info.dataPosition + info.fileDataSize);
        });
        Append(step.GetFile(), fileSize, header, write);
    } catch (...) {
        // Otherwise the image would go on describing blocks that were never stored.
        image_ = before;
        throw;
    }
    RefreshConverters();
}

void FixedHeaderDataAttributes::Append(File& file, std::uint64_t formerSize, const std::string& header,
                                       const std::function<void(OutputStream&)>& write) {
    // A header in the file has its place fixed; a longer one would run into what follows it.
    if (header.size() != headerSize_) throw Failure(StatusCode::HeaderFormatFrozen);
    bool overwriting = false;
    const auto writeHeader = [&] {
        // Noted before the write, so that a header written only in part is restored too. Until
        // then an undo has nothing to put back and just cuts the file to its former size.
        overwriting = IsHeaderInFile();
        const std::size_t written = file.WriteSome(headerOffset_, std::as_bytes(std::span(header)));
        if (written != header.size()) throw HeaderWriteFailure(written);
    };
    // Puts the file back as it was, and answers what could not be put back. A new header stays changed, as after a
    // refusal before the file was touched, so that every refused write leaves the same: `Close` stores the header as
    // an element without data.
    const auto undo = [&] {
        const Overwritten former{headerOffset_, overwriting ? storedHeader_ : std::string()};
        return PutBack(file, std::span(&former, 1), formerSize);
    };
    try {
        if (!IsHeaderInFile()) {
            RequireWithinLimit(HeaderEnd());
            writeHeader();
        }
        // Blocks start after whatever ends last. A stored header near the front of a 5000-byte
        // file gives 5000; a new 512-byte header placed at 5000 gives 5512.
        OutputStream out(file, std::max(formerSize, HeaderEnd()));
        write(out);
        // Flushed before the header is rewritten, so that a failure to write buffered values still
        // leaves the old header in place.
        out.Flush();
        // Last, so that the header in the file never describes a block that is not there.
        if (IsHeaderInFile()) writeHeader();
        storedHeader_ = header;
    } catch (const Failure& failure) {
        const std::string left = undo();
        // After a complete undo the first failure goes on unchanged. Otherwise its code is kept
        // and its message also tells what remains in the file.
        if (left.empty()) throw;
        throw Failure(static_cast<StatusCode>(failure.GetStatus().GetCode()), failure.what() + left);
    } catch (...) {
        undo();
        throw;
    }
    // Reached only when all bytes are written; the state had to stay `New` until here, as it
    // decides above whether the header goes before or after the blocks.
    state_ = State::InFile;
    changed_ = false;
}

void FixedHeaderDataAttributes::RequireUnchangedByOthers(const File& file) const {
    // Without its bytes, another writer's header of the same size could not be told from this one's.
    if (!file.CanRead()) {
        throw Failure(StatusCode::WriteFailed,
                      "The file cannot be read here, so a header in it cannot be checked against another writer's "
                      "change, and nothing was written");
    }
    std::string there(storedHeader_.size(), '\0');
    // A file that now ends inside the header counts as changed as well.
    if (file.ReadSome(headerOffset_, std::as_writable_bytes(std::span(there))) != there.size() ||
        there != storedHeader_) {
        throw Failure(StatusCode::WriteFailed,
                      "Another writer has changed the file since it was read here, so nothing was written");
    }
}

Failure FixedHeaderDataAttributes::HeaderWriteFailure(std::uint64_t written) const {
    return Failure(StatusCode::WriteFailed, "Entire header not written: " + std::to_string(written) + " of its " +
                                                std::to_string(headerSize_) + " bytes");
}

UnitManager& FixedHeaderDataAttributes::GetUnitManager(Scale scale) {
    // The entry must exist before the refresh, which goes through the managers already held; a
    // scale asked for the first time gets its converter that way.
    UnitManager& manager = managers_[scale];
    RefreshConverters();
    return manager;
}

std::optional<FixedHeaderDataAttributes::Scale> FixedHeaderDataAttributes::GetZScale(std::string_view name) const {
    return name == names::surface ? std::optional(Scale::Height) : std::nullopt;
}

std::unique_ptr<UnitConverter> FixedHeaderDataAttributes::MakeConverter(Scale scale) const {
    if (scale == Scale::Counts) return std::make_unique<UnitConverter>(Unit::Counts);
    if (scale == Scale::X || scale == Scale::Y) return std::make_unique<LateralConverter>(GetLateralResolution());
    // Heights end up here, without units.
    return std::make_unique<NoUnitsConverter>();
}

void FixedHeaderDataAttributes::RequireNewHeader() const {
    if (state_ != State::New) throw Failure(StatusCode::NotSupported, "Cannot modify an existsing file");
}

// The main table wins when both have the name; the alternate one is asked only after it.
const HeaderFieldInfo* FixedHeaderDataAttributes::FindStoredField(std::string_view name) const {
    const HeaderFieldInfo* const field = tables_->fields.Find(name);
    return field != nullptr ? field : tables_->alternate.Find(name);
}

// Compares the addresses of table entries, not names. A fixed name that the table lacks finds
// null, which matches no field.
bool FixedHeaderDataAttributes::IsFixed(const HeaderFieldInfo& field) const {
    return std::ranges::any_of(fixedFields_,
                               [&](std::string_view name) { return tables_->fields.Find(name) == &field; });
}

void FixedHeaderDataAttributes::RequireSettable() const {
    access_.RequireWritable();
    // Asked before the state, because a header that was locked out is `Unreadable` too and would
    // be reported as not created.
    RequireNotLockedOut();
    if (state_ == State::Unreadable) throw Failure(StatusCode::NotPresent, "Header not created");
}

void FixedHeaderDataAttributes::RequireNotLockedOut() const {
    if (lockedOut_) {
        throw Failure(StatusCode::LockTimeout, "The header could not be read when the file was opened: " + *lockedOut_);
    }
}

void FixedHeaderDataAttributes::RefreshConverters() {
    for (auto& [scale, manager] : managers_) {
        std::unique_ptr<UnitConverter> fresh = MakeConverter(scale);
        const UnitConverter* const held = manager.GetConverter();
        // An equal converter is left in place, so the manager's converter is replaced only when
        // the header's scale has really changed.
        if (held == nullptr || !held->IsSameAs(*fresh)) manager.SetConverter(std::move(fresh));
    }
}

}  // namespace Vosk::Dodivizod::Storage
