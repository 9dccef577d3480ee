#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dodivizod/storage/Core/DataFilerBase.h"
#include "dodivizod/storage/Platform/File.h"
#include "dodivizod/storage/Platform/TimedLock.h"

namespace Vosk::Dodivizod::Storage {

/// The filer of every format whose elements are a header followed by blocks of values. It opens the file, scans it
/// into elements and serialises access to it. A format says which element starts at an offset, which elements may
/// stand together, and builds them.
///
/// The host owns it. Threads may read different elements of one file at once, because every use of the file, the scan
/// and `Close` included, holds the lock that `LockFile` takes.
///
/// Other filers, in this process or another, may have the file open for writing too. Every write, append and close
/// is one `WriteStep`: it writes only into the file as this filer last saw it, and otherwise fails with `WriteFailed`
/// and leaves the file as the other writer left it.
class FixedHeaderDataFiler : public DataFilerBase {
public:
    /// The open file, locked for as long as this lives.
    struct LockedFile {
        TimedLock lock;
        File& file;
    };

    /// The filer's lock and the file's exclusive lock, over one write. It fails with `WriteFailed` when the path no
    /// longer names the open file, or when the file's size is not what this filer saw at its last step, unless what
    /// another writer added behind that is whole elements that the format takes from others.
    class WriteStep {
    public:
        explicit WriteStep(FixedHeaderDataFiler& filer);
        File::ExclusiveLock& Lock() { return fileLock_; }
        File& GetFile() const { return fileLock_.GetFile(); }
        /// The file's size when the step began.
        std::uint64_t SizeFound() const { return sizeFound_; }

    private:
        TimedLock lock_;
        File::ExclusiveLock fileLock_;
        std::uint64_t sizeFound_;
    };

    ~FixedHeaderDataFiler() override;

    // These formats do not compress.
    void SetCompression(const std::string& /*name*/, const std::string& /*parameters*/) final { ResetStatus(); }
    void ClearCompression() final { ResetStatus(); }
    std::uint32_t GetCompressionCount() final { return Succeed(0U); }
    const std::string& GetCompressionName(int /*index*/) final { return RefuseCompression(); }
    const std::string& GetCompressionParameters(int /*index*/) final { return RefuseCompression(); }
    std::uint32_t GetAvailableCompressionCount() final { return Succeed(0U); }
    const std::string& GetAvailableCompressionName(std::uint32_t /*index*/) final { return RefuseCompression(); }
    void RemoveCompression(const std::string& /*name*/) final { ResetStatus(); }
    void RemoveCompression(int /*index*/) final { RefuseCompression(); }
    void SetDefaultCompression() final { ResetStatus(); }

    bool Open(const std::wstring& path, std::uint32_t access) final;
    void Close() final;
    std::uint32_t GetDataElementCategories(const std::wstring& path) final;
    std::uint32_t GetDataElementCategories() final;
    DataAttributes* GetDataAttributes() final { return Succeed(nullptr); }

    using DataFilerBase::GetDataContext;
    using DataFilerBase::SetDataContext;
    void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes) final;
    void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                        const PropertyBag* dataAttributes) final;

    /// Fails with `LockTimeout`, also when no file is open.
    LockedFile LockFile();

protected:
    explicit FixedHeaderDataFiler(const Version& version = {1, 0, 0}) : DataFilerBase(version) {}

    /// The category of the element that starts at `offset`; `Unknown` when the bytes are not this format's.
    virtual DataElementCategory GetNextElementType(const File& file, std::uint64_t offset) const = 0;
    /// Fails with `InvalidContent`, and names what the format supports, unless the file may gain such an element.
    virtual void CheckConfiguration(DataElement* parent, std::uint32_t elementType) = 0;
    /// Whether the bytes of `file` from `from` to `to`, which another writer added, are whole elements behind which
    /// this filer may write its own. By default a format takes none.
    virtual bool TakesAppendedElements(const File& /*file*/, std::uint64_t /*from*/, std::uint64_t /*to*/) const {
        return false;
    }
    /// Builds a sequence and refuses every other category. A format builds its own kinds and passes on the rest.
    std::unique_ptr<DataElementBase> NewDataElement(const std::string& name, int groupNumber, std::uint32_t elementType,
                                                    const std::string& subType) override;

private:
    bool IsOfFamily(const DataElement& element) const final;
    void CheckNewElement(DataElement* parent, const std::string& name, std::uint32_t elementType) final;
    void ScanElements();
    File& RequireFile();
    /// Answers the file's size.
    std::uint64_t RequireAsLastSeen(const File& file) const;
    void SaveHeaders();
    const std::string& RefuseCompression();

    TimedLock::Mutex mutex_;
    std::optional<File> file_;
    /// Whether a scan would find an element that is added at the end of the file.
    bool extensible_ = false;
};

}  // namespace Vosk::Dodivizod::Storage
