#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dodivizod/storage/Core/Access.h"
#include "dodivizod/storage/Core/DataAttributesBase.h"
#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/FixedHeader/DataInfo.h"
#include "dodivizod/storage/FixedHeader/HeaderImage.h"
#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage {

class OutputStream;

/// Bytes that a write replaced in a file.
struct Overwritten {
    std::uint64_t offset;
    std::string bytes;
};

/// Writes back what `overwritten` lists, the last first, and cuts the file to `size`. Answers what could not be
/// put back, as the end of a message, or nothing.
std::string PutBack(File& file, std::span<const Overwritten> overwritten, std::uint64_t size);

/// The failure of a setter whose value, shown as `value`, the header field cannot hold: `WriteFailed`.
Failure DoesNotFit(std::string_view field, const std::string& value);

/// The header of one element of a fixed-header file, and the host's attributes over it. The element owns it.
///
/// A format derives from it, sets a new header's defaults in its constructor, and answers the hooks: how its
/// header is read and encoded, where its items lie and in which units. It is a new header until the filer's scan
/// loads it. Callers that pass the file hold the filer's lock, and for a write the file's exclusive lock too.
class FixedHeaderDataAttributes : public DataAttributesBase {
public:
    /// What the values of an item's axis are.
    enum class Scale { X, Y, Height, Counts, NoUnits };

    // The host's operations; FixedHeaderHostAttributes.cpp has them.

    void SetAttributes(const PropertyBag* bag) final;
    void RemoveAttribute(Name name) final;
    AttributeType FindType(Name name) final;
    AttributeValue ReadValue(Name name, AttributeType wanted) final;
    void FillUnitNumber(Name name, UnitNumber& number) final;
    void WriteValue(Name name, const AttributeValue& value) final;
    void ExportBag(Name name, PropertyBag& bag, bool keepExisting, bool overwrite) final;
    void ImportBag(Name name, const PropertyBag& bag) final;

    // Stored fields by name, for formats and custom attributes. A name that this header lacks reads as the
    // fallback and takes no value.

    template <class T>
    T Get(std::string_view field, T fallback = {}) const {
        return ValueAs<T>(GetField(field)).value_or(fallback);
    }
    AttributeValue GetField(std::string_view field) const;
    /// Sets a field as the host does: converted, vetted by `PrepareFieldWrite`, and counted as a change.
    void Set(std::string_view field, const AttributeValue& value);
    /// Sets a field for the format's own purposes: converted, but neither vetted nor counted as a change.
    void Put(std::string_view field, const AttributeValue& value);
    /// Enters the value that a file holds for a field as `Put` does, but keeps a float that is not finite as it is.
    void Load(std::string_view field, const AttributeValue& value);
    /// Leaves a field that the file gives no value without one: it reads as absent until it is set or put.
    void Clear(std::string_view field);
    /// Fails with `WriteFailed` for a number that the field cannot hold.
    void RequireFits(std::string_view field, std::int64_t value) const;
    /// `Put` after `RequireFits`.
    void PutExact(std::string_view field, std::int64_t value);
    /// `Set` after `RequireFits`.
    void SetExact(std::string_view field, std::int64_t value);
    /// A size or offset. A negative one fails with `InvalidContent`.
    std::uint64_t GetSize(std::string_view field) const;
    /// Runs `change` on the header all or not at all: after a failure the header is as it was.
    void ChangeAllOrNothing(const std::function<void()>& change);

    // The header and its file.

    bool IsHeaderInFile() const { return state_ == State::InFile; }
    /// Fails with `NotSupported` when the header is in the file.
    void RequireNewHeader() const;
    /// Fails when the file is not writable or the header could not be loaded.
    void RequireSettable() const;
    /// Fails with `LockTimeout` when another program held the file's lock throughout the load of the header. The
    /// file may be sound, so every later call on the header says so, rather than answer as if it held nothing.
    void RequireNotLockedOut() const;
    std::uint64_t HeaderOffset() const { return headerOffset_; }
    /// The first byte behind the header. Known once it is loaded or encoded for a write.
    std::uint64_t HeaderEnd() const { return headerOffset_ + headerSize_; }

    /// Loads the header at `offset`, checks what it claims of `items`, and answers where the element ends. It reads
    /// the header under the file's shared lock. After a failure the header has no attributes and is never saved.
    std::uint64_t LoadHeader(const File& file, std::uint64_t offset, std::span<const char* const> items);
    /// Stores items all or not at all, within a write step whose holder has found the file's size and path as it
    /// last saw them. `update` enters them in the header, and may still refuse them; `write` then appends their
    /// blocks to the file, behind the header if that is new. After a failure both are as they were. A header that is
    /// in the file is only changed there while the file holds what this object last read or wrote of it, and fails
    /// with `WriteFailed` otherwise.
    void StoreItems(File::ExclusiveLock& step, std::span<const char* const> items, const std::function<void()>& update,
                    const std::function<void(OutputStream&)>& write);
    /// Whether a close could have anything of this header to save.
    bool IsChanged() const { return changed_; }
    /// At close, within the write step: whether the header is new or has changed. Fails, and changes nothing in the
    /// file, when it cannot be saved or another writer has changed it there.
    bool MustSave(const File& file);
    /// Then saves it, and answers what it overwrote, so that a close that fails later can put that back.
    Overwritten SaveHeader(File::ExclusiveLock& step);

    /// Owned by this object, at a fixed address, and kept up to date with the header.
    UnitManager& GetUnitManager(Scale scale);

    // Hooks on the element's data.

    /// Nothing when the header describes no such item. `name` is spelt as in Names.h.
    virtual std::optional<DataInfo> GetDataInfo(std::string_view name) const = 0;
    virtual Window2D GetCameraWindow() const = 0;
    virtual void SetCameraWindow(const Window2D& window) = 0;
    /// In metres; 0 or less is unknown. By default the format has none.
    virtual double GetLateralResolution() const { return -1.0; }
    virtual void SetLateralResolution(double /*meters*/) {}
    /// By default both axes share one converter, and only a surface has values.
    virtual Scale GetYScale() const { return Scale::X; }
    virtual std::optional<Scale> GetZScale(std::string_view name) const;
    /// A new converter from the header's present values. The default knows all but heights.
    virtual std::unique_ptr<UnitConverter> MakeConverter(Scale scale) const;

protected:
    /// `access` is the filer's, and both it and `tables` outlive this object.
    FixedHeaderDataAttributes(const Access& access, const HeaderTables& tables, std::size_t imageSize)
        : access_(access), tables_(&tables), image_(imageSize) {}

    HeaderImage& Image() { return image_; }
    const HeaderImage& Image() const { return image_; }
    /// For a format whose versions differ.
    void UseTables(const HeaderTables& tables) { tables_ = &tables; }
    /// Keeps a property bag from replacing the field until the host sets it by name.
    void FlagAsSet(std::string_view field) { setFields_.emplace(field); }
    /// Adds to the fixed fields: those from which a read of a stored block takes its place, its size or its values,
    /// such as an origin, a width, a data type, a no-data code or the step of the stored counts, and those that name
    /// the header's own size and format to other readers. Constant names, of which the tables may lack some.
    ///
    /// Once the header is in the file, a setter that would store another value in a fixed field fails with
    /// `NotSupported` and changes nothing, whatever name reaches the field: its own, a display name, an alias or a
    /// custom attribute. The value is compared as the field stores it, in its own type. In a property bag, a
    /// protected field is always left alone; a fixed field that is not protected is taken when the bag holds its
    /// stored value, and a bag that would change it is refused whole. The element's own write path `Put`s the fixed
    /// fields, and so still fills them, also for a block that it appends to a stored header. The physical
    /// calibration, such as wavelengths and the lateral resolution, is not fixed: a user corrects it.
    void FixOnceInFile(std::span<const std::string_view> fields) {
        fixedFields_.insert(fixedFields_.end(), fields.begin(), fields.end());
    }

    // Hooks on the header.

    /// Fills the image, which holds a new header's defaults, and answers the header's size in the file.
    virtual std::uint64_t ReadHeader(const File& file, std::uint64_t offset) = 0;
    /// The header's bytes for the file. Fails for a header that could not be read back.
    virtual std::string WriteHeader() const = 0;
    /// Why the header did not reach the file whole, when its write stopped after `written` of its bytes. By default
    /// the header counts as one piece.
    virtual Failure HeaderWriteFailure(std::uint64_t written) const;
    /// Where the next element starts. By default none follows.
    virtual std::uint64_t GetElementEnd(const File& file) const { return file.Size(); }
    /// Whether a header that is in the file can be changed there.
    virtual bool CanRewriteHeader() const { return false; }
    /// Last changes before a new header is written.
    virtual void PrepareHeaderForSave() {}
    /// Prepares the header of an element that never got data; false when the format leaves it out.
    virtual bool PrepareHeaderWithoutData() { return true; }
    /// Sees a value of the host's for the field `name`, in the field's type, before it is stored, and may refuse it.
    virtual void PrepareFieldWrite(std::string_view /*name*/, const HeaderFieldInfo& /*field*/,
                                   const AttributeValue& /*value*/) {}
    /// Whether a property bag must leave the name alone at present, although its table allows it.
    virtual bool IsLocked(std::string_view /*name*/) const { return false; }

private:
    enum class State { New, InFile, Unreadable };

    const HeaderFieldInfo* FindField(std::string_view name) const;
    const HeaderFieldInfo* FindStoredField(std::string_view name) const;
    bool IsFixed(const HeaderFieldInfo& field) const;
    /// The unit in which `field` holds its numbers: the base unit of the number that a display name gives for it.
    /// Nothing when no display name gives the field with a unit.
    std::optional<Unit> FieldUnit(std::string_view field) const;
    AttributeValue Show(std::string_view name, AttributeType wanted) const;
    /// Enters `value` by any name of a field. A name that the header lacks, or a field that has no place for the kind
    /// of `value` (a text for a number, a number for a text), takes nothing and is no failure, so that a host may copy
    /// every attribute of one format into another by name. A number that the field would store as another is refused.
    void Assign(std::string_view name, const AttributeValue& value);
    bool TakesFromBag(const std::string& name, const HeaderFieldInfo& entry) const;
    bool AlreadyShows(const std::string& name, const HeaderFieldInfo& entry, const PropertyBag& bag) const;
    void Store(File::ExclusiveLock& step, std::span<const char* const> items, const std::function<void()>& update,
               const std::function<void(OutputStream&)>& write);
    /// Writes the header and the blocks into a file of `formerSize` bytes, and cuts it back to that after a failure.
    void Append(File& file, std::uint64_t formerSize, const std::string& header,
                const std::function<void(OutputStream&)>& write);
    /// Fails with `WriteFailed` when the header's bytes are not what this object loaded or last wrote.
    void RequireUnchangedByOthers(const File& file) const;
    void RefreshConverters();

    const Access& access_;
    const HeaderTables* tables_;
    HeaderImage image_;
    State state_ = State::New;
    bool changed_ = true;
    std::uint64_t headerOffset_ = 0;
    std::uint64_t headerSize_ = 0;
    /// The header's bytes as this object parsed them from the file or last wrote them there, for a header that is
    /// rewritten in place.
    std::string storedHeader_;
    /// Why the load of the header gave up waiting for the file's lock, if it did.
    std::optional<std::string> lockedOut_;
    std::set<std::string, std::less<>> setFields_;
    std::vector<std::string_view> fixedFields_;
    std::map<Scale, UnitManager> managers_;
};

}  // namespace Vosk::Dodivizod::Storage
