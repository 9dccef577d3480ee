#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dodivizod/storage/Core/DataFilerBase.h"
#include "dodivizod/storage/Hdf5/Checked/Compression.h"
#include "dodivizod/storage/Hdf5/MetaDataTable.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

class ContainerFile;
class Hdf5DataAttributes;

/// The filer "HDF5", of the module's own container format. A container file holds
///
/// - "/Attributes/System", and a group "/Attributes/<GUID>" for each element, whose HDF5 attributes are theirs;
/// - a dataset "/Data/<item name>/<GUID>" for each data item;
/// - the table "/MetaData": the metadata tree, which ties all of these together;
/// - perhaps "/DataTypes", with named types, which is used but never written.
///
/// Items are written at once; attributes and the table at `Close`. A session that has changed nothing that the file
/// holds leaves it as it was, byte for byte; one of a file without a table stores the tree rebuilt from its groups.
/// A file whose tree could not be loaded is open for reading only. Calls into HDF5 filers and their objects must not
/// overlap.
class Hdf5DataFiler final : public DataFilerBase {
public:
    Hdf5DataFiler();
    ~Hdf5DataFiler() override;

    void SetCompression(const std::string& name, const std::string& parameters) override;
    void ClearCompression() override;
    std::uint32_t GetCompressionCount() override { return compression_.Count(); }
    const std::string& GetCompressionName(int index) override;
    const std::string& GetCompressionParameters(int index) override;
    std::uint32_t GetAvailableCompressionCount() override { return Succeed(Compression::AvailableCount()); }
    const std::string& GetAvailableCompressionName(std::uint32_t index) override;
    void RemoveCompression(const std::string& name) override;
    void RemoveCompression(int index) override;
    void SetDefaultCompression() override;

    bool Open(const std::wstring& path, std::uint32_t access) override;
    void Close() override;

    std::uint32_t GetDataElementCategories(const std::wstring& path) override;
    std::uint32_t GetDataElementCategories() override;
    DataAttributes* GetDataAttributes() override;

    using DataFilerBase::GetDataContext;
    using DataFilerBase::SetDataContext;
    void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes) override;
    void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                        const PropertyBag* dataAttributes) override;

    /// For the elements, which exist only while a file is open.
    ContainerFile& Container() const { return *file_; }

private:
    /// As the base's, with one scope for the library's error stacks around all the calls of the operation.
    template <class Body>
    auto Perform(Body&& body);

    bool IsOfFamily(const DataElement& element) const override;
    void CheckNewElement(DataElement* parent, const std::string& name, std::uint32_t elementType) override;
    std::unique_ptr<DataElementBase> NewDataElement(const std::string& name, int groupNumber, std::uint32_t elementType,
                                                    const std::string& subType) override;

    void OpenFile(const std::wstring& path, const OpenPlan& plan);
    /// Whether the tree comes from the file's table. One rebuilt from the groups is in no table yet.
    bool LoadTree();
    /// Whether the session has changed what the file holds. When it cannot tell, it answers true.
    bool HasChanges() const noexcept;
    void WritePending();
    void ReleaseFile();
    void ComputeDataContext(Window2D** window, UnitNumber* lateralResolution);

    Compression compression_;
    std::string parameterText_;
    std::unique_ptr<ContainerFile> file_;
    std::unique_ptr<Hdf5DataAttributes> attributes_;
    /// The tree as the file's table held it, kept while the session may write; nothing when there was no table.
    std::optional<StoredLinks> openedLinks_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
