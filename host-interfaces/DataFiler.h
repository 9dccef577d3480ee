#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "host-interfaces/DataAttributes.h"
#include "host-interfaces/DataElement.h"
#include "host-interfaces/MetaData.h"

namespace Vosk::Dodivizod::Analysis {

/// One file of one format. The host gets a filer from `DataFilerFactory` and owns it; it can be opened
/// and closed any number of times, and its destructor closes it.
///
/// The filer owns its elements, its attributes and its metadata tree, and deletes them at `Close`.
/// Separate fixed-header filers may be used on separate threads, and so may separate elements of one such
/// file for reading. Calls into HDF5 filers must not overlap.
class DataFiler : public virtual ManagedReferenceHolder {
public:
    enum FilerAccess : std::uint32_t {
        ReadOnly = 0,
        Create = 1,             ///< Creates or truncates; write-only.
        ReadWriteOrCreate = 2,  ///< As `ReadWrite`, or as `Create` when the file is missing.
        ReadWrite = 3,          ///< The file must exist.
    };

    ~DataFiler() override;

    /// Adds or replaces a setting for items written from now on: "Deflate" with a level "1" to "9", or
    /// "SZIP" with "EC" or "NN", a comma and an even block size up to 32. Only the container compresses.
    /// The settings belong to the filer, not to a file: they stay through `Close` and `Open`.
    virtual void SetCompression(const std::string& name, const std::string& parameters) = 0;
    virtual void ClearCompression() = 0;
    /// The number of settings in force.
    virtual std::uint32_t GetCompressionCount() = 0;
    /// The texts of the index-th setting, valid until the next call on the filer; for an index out of range the
    /// empty text and a failure.
    virtual const std::string& GetCompressionName(int index) = 0;
    virtual const std::string& GetCompressionParameters(int index) = 0;
    /// The number of compressions that this filer can apply; 0 for a fixed-header format.
    virtual std::uint32_t GetAvailableCompressionCount() = 0;
    virtual const std::string& GetAvailableCompressionName(std::uint32_t index) = 0;
    virtual void RemoveCompression(const std::string& name) = 0;
    virtual void RemoveCompression(int index) = 0;
    /// Replaces the settings by the filer's defaults, which a new filer has: for the container "Deflate" "1" and,
    /// where the encoder is available, "SZIP" "NN,8"; none for the other formats.
    virtual void SetDefaultCompression() = 0;

    /// Attaches an element of this filer at the top level, which holds one element of each category.
    virtual void AddElement(DataElement* element) = 0;
    /// Whether the top level has an element of that `DataElementCategory`.
    virtual bool HasElement(int category) = 0;
    /// Whether the top level has an element of that name, in any letter case.
    virtual bool HasElement(const std::string& name) = 0;

    /// Creates an element of the `DataElementCategory` `elementType` in the sequence `parent`, or at the top
    /// level when that is null. The filer owns it; `dynamic_cast` gives its kind's interface.
    virtual DataElement* CreateElement(DataElement* parent, const std::string& name, std::uint32_t elementType,
                                       const std::string& subType) = 0;
    virtual DataElement* CreateElement(DataElement* parent, const std::string& name, std::uint32_t elementType) = 0;
    virtual DataElement* CreateElement(const std::string& name, std::uint32_t elementType,
                                       const std::string& subType) = 0;
    virtual DataElement* CreateElement(const std::string& name, std::uint32_t elementType) = 0;

    /// The number of top-level elements. The look-ups below answer null when they find none.
    virtual std::uint32_t GetElementCount() = 0;
    /// By `DataElementCategory`. Mind the argument's type: an `int` is an index.
    virtual DataElement* GetElement(std::uint32_t category) = 0;
    virtual DataElement* GetElement(const std::string& name) = 0;
    virtual DataElement* GetElement(int index) = 0;

    /// Closes the present file and opens `path` with a `FilerAccess`. True says that the file is open; the
    /// status says whether its content could be loaded, so check both.
    virtual bool Open(const std::wstring& path, std::uint32_t access) = 0;
    /// Writes what is pending and closes the file. Only a success status says that all of it was stored.
    virtual void Close() = 0;

    /// As below, for another file, which is opened read-only for the purpose; 0 when it cannot be.
    virtual std::uint32_t GetDataElementCategories(const std::wstring& path) = 0;
    /// The kinds that the file holds, sequence members included: 1 measurement, 2 acquisition, 4 system
    /// characterisation, 8 Volantrix signal, and bit 31 for a container item that belongs to none of them.
    virtual std::uint32_t GetDataElementCategories() = 0;

    /// Empty when no file is open.
    virtual const std::wstring& GetFileName() = 0;
    virtual bool IsReadable() = 0;
    virtual bool IsWritable() = 0;
    /// Null when no file is open.
    virtual MetaDataRoot* GetMetaDataRoot() = 0;
    virtual Status& GetStatus() = 0;
    /// The file's own attributes; null where the format has none.
    virtual DataAttributes* GetDataAttributes() = 0;
    /// Copies {major, minor, revision} into three numbers and answers `version`.
    virtual std::uint32_t* GetVersion(std::uint32_t* version) = 0;

    /// The context of the whole file, or a summary of its elements'. Null parts are skipped; `*window`
    /// becomes a new window that the caller owns.
    virtual void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes) = 0;
    virtual void GetDataContext(DataContext& context) = 0;
    /// Null parts are not stored. A fixed-header file keeps the context in its first element.
    virtual void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                const PropertyBag* dataAttributes) = 0;
    virtual void SetDataContext(const DataContext& context) = 0;

protected:
    /// Waits until this filer is unlocked, then locks it. The lock belongs to no thread.
    void LockFiler();
    /// Harmless when the filer is not locked.
    void UnlockFiler();

private:
    std::mutex lockMutex_;
    std::condition_variable unlocked_;
    bool locked_ = false;
};

}  // namespace Vosk::Dodivizod::Analysis
