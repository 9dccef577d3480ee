#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dodivizod/storage/Hdf5/Checked/DataSet.h"
#include "dodivizod/storage/Hdf5/Checked/FileDriver.h"
#include "dodivizod/storage/Hdf5/Checked/HeapCheck.h"
#include "dodivizod/storage/Hdf5/Checked/TypeChecks.h"
#include "dodivizod/storage/Platform/SharedLibrary.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// One open HDF5 file with its datatypes: the only way to its groups and datasets. The filer owns it.
///
/// Group names match in any letter case, dataset names exactly. Only hard links are followed, so nothing in a file
/// can lead to another file. Where the library fails, the code is `General`.
class ContainerFile {
public:
    /// Fails with `NotOpen`. `compression` must outlive the file.
    ContainerFile(const std::string& path, Staging::StagedFile::Mode mode, const Compression& compression);

    const Hdf5DataTypes& Types() const { return *types_; }
    HeapCheck& Heap() { return *heap_; }
    /// Fails with `ReadFailed` unless `memoryType` can hold every value of `storedType`. The memory type must last as
    /// long as the file: one of the library's predefined types, or one of `Types()`.
    void RequireCanHold(hid_t memoryType, hid_t storedType);
    std::uint64_t Size() const { return bytes_->Size(); }
    /// Until the disk fails; nothing reaches it after that.
    bool IsIntact() const { return bytes_->IsIntact(); }
    /// Fails with `WriteFailed`.
    void RequireIntact() const { bytes_->RequireIntact(); }
    /// Before a write: fails with `WriteFailed` as `Staging::StagedFile::RequireWritable` does.
    void RequireWritable() { bytes_->RequireWritable(); }

    /// No group when a component is missing and not to be created, or when the path has none. A component that
    /// is no group fails with `ReadFailed`.
    Handle OpenGroupPath(const std::string& path, bool create);
    /// The names of the group's members of one kind, in byte order. The listing itself fails with `ReadFailed`.
    std::vector<std::string> Members(const std::string& groupPath, H5O_type_t kind);

    std::optional<DataSet> OpenDataSet(const std::string& path);
    /// Creates the groups of the path too, and replaces a dataset of that name.
    DataSet CreateDataSet(const std::string& path, const DataSetLayout& layout);
    /// How many groups of a dataset's path, from the root on, are there already. Taken before `CreateDataSet`, it
    /// tells `RemoveDataSet` which groups that creation made.
    std::size_t ExistingGroups(const std::string& path);
    /// Takes the dataset's link away, if there is one, and then each group of its path beyond the first
    /// `keptGroups`, innermost first, as long as it holds nothing. Never throws: it serves to clean up after a
    /// failure, whose report comes first.
    void RemoveDataSet(const std::string& path, std::size_t keptGroups) noexcept;

    /// Only its success says that everything was stored. Without `keepChanges` the file stays as it was.
    void Close(bool keepChanges);

private:
    /// The names of a group's members, each under its lower-case form.
    using NameIndex = std::map<std::string, std::string>;

    void OpenFile(const std::string& path, Staging::StagedFile::Mode mode);
    void LoadCommittedTypes();
    /// As `OpenGroupPath`, but a path without components is the root group.
    Handle Walk(const std::string& path, bool create);
    std::optional<std::string> FindStoredName(hid_t group, const std::string& groupPath, const std::string& name);
    /// Takes the group's link away if the group holds nothing; false when it is still there.
    bool RemoveEmptyGroup(const std::string& path);

    // The library calls into the module while the file is open, also from its exit handlers in a forked child that
    // has unloaded the module: so it stays loaded until the file is closed, and is held first, to be let go last.
    LibraryHold module_;
    const Compression& compression_;
    std::shared_ptr<Staging::StagedFile> bytes_;
    std::optional<FileDriver> driver_;
    Handle file_;
    std::optional<HeapCheck> heap_;
    std::optional<Hdf5DataTypes> types_;  // After the file, which cannot be closed while one of its types is open.
    /// After the file too, since it holds stored types.
    std::optional<TypeMemo<bool>> readable_;
    /// By the group's path as it is stored. Without it, each new element would go through the groups of all others.
    std::map<std::string, NameIndex> nameIndexes_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
