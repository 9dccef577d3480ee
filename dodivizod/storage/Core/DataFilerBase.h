#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dodivizod/storage/Core/Access.h"
#include "dodivizod/storage/Core/DataElementBase.h"
#include "dodivizod/storage/Core/MetaDataRootImpl.h"

namespace Vosk::Dodivizod::Storage {

/// What the filers of both families share: the state of an open file, its metadata tree, and the creation,
/// ownership and look-up of its elements. A top-level element is a link from the root that is named after
/// its category. The family opens and closes the file, and must close it in its own destructor.
class DataFilerBase : public DataFiler, public ManagedReferenceHolderImpl, protected StatusHolder {
public:
    /// Major, minor, revision.
    using Version = std::array<std::uint32_t, 3>;

    void AddElement(DataElement* element) final;
    bool HasElement(int category) final { return GetElement(static_cast<std::uint32_t>(category)) != nullptr; }
    bool HasElement(const std::string& name) final { return GetElement(name) != nullptr; }
    DataElement* CreateElement(DataElement* parent, const std::string& name, std::uint32_t elementType,
                               const std::string& subType) final;
    DataElement* CreateElement(DataElement* parent, const std::string& name, std::uint32_t elementType) final {
        return CreateElement(parent, name, elementType, {});
    }
    DataElement* CreateElement(const std::string& name, std::uint32_t elementType, const std::string& subType) final {
        return CreateElement(nullptr, name, elementType, subType);
    }
    DataElement* CreateElement(const std::string& name, std::uint32_t elementType) final {
        return CreateElement(nullptr, name, elementType, {});
    }
    std::uint32_t GetElementCount() final;
    DataElement* GetElement(std::uint32_t category) final;
    DataElement* GetElement(const std::string& name) final;
    DataElement* GetElement(int index) final;

    const std::wstring& GetFileName() final { return Succeed(path_); }
    bool IsReadable() final { return Succeed(access_.readable); }
    bool IsWritable() final { return Succeed(access_.writable); }
    MetaDataRoot* GetMetaDataRoot() final { return Succeed(root_.get()); }
    Status& GetStatus() final { return OwnStatus(); }
    std::uint32_t* GetVersion(std::uint32_t* version) final;

    using DataFiler::GetDataContext;
    using DataFiler::SetDataContext;
    void GetDataContext(DataContext& context) final;
    void SetDataContext(const DataContext& context) final;

    // For the module's own objects. None of these touches the status, which threads that read different
    // elements would otherwise share.

    const Access& GetAccess() const { return access_; }
    /// Both fail with `NotOpen` when no file is open.
    void RequireOpen() const;
    MetaDataRootImpl& Root() const;
    /// Fails with `WrongClass` for an element of the other family and `ForeignFiler` for another filer's.
    DataElementBase& RequireOwn(DataElement* element) const;

protected:
    /// How a file is to be opened.
    struct OpenPlan {
        std::string path;
        Access access;
        /// The file is created or truncated; otherwise it exists.
        bool create = false;
    };

    /// The windows and lateral resolutions, in metres, of the top-level elements.
    struct ElementSummary {
        Window2D window{0, 0, 480, 640};
        double smallestResolution = -1.0;
        double largestResolution = -1.0;

        bool ResolutionsAgree() const { return largestResolution - smallestResolution < 1e-9; }
    };

    explicit DataFilerBase(const Version& version) : version_(version) {}

    /// Checks the arguments of `Open`, without touching the file.
    static OpenPlan PlanOpen(const std::wstring& path, std::uint32_t access);
    /// Enters the open state, with an empty tree.
    void BeginFile(const std::wstring& path, const Access& access);
    /// Deletes the elements and the tree, which write nothing as they end, and enters the closed state.
    void EndFile();
    void SetAccess(const Access& access) { access_ = access; }

    /// Whether `element` is of this filer's family.
    virtual bool IsOfFamily(const DataElement& element) const = 0;
    /// Fails unless the element may be created. The base refuses what would clash at the top level.
    virtual void CheckNewElement(DataElement* parent, const std::string& name, std::uint32_t elementType);
    virtual std::unique_ptr<DataElementBase> NewDataElement(const std::string& name, int groupNumber,
                                                            std::uint32_t elementType, const std::string& subType) = 0;

    /// Checks, builds, attaches and keeps an element with the next group number.
    DataElementBase& MakeElement(DataElement* parent, const std::string& name, std::uint32_t elementType,
                                 const std::string& subType);
    /// Keeps an element whose node is linked already.
    DataElementBase& Keep(std::unique_ptr<DataElementBase> element);
    /// Every element of the file, at any depth, oldest first.
    const std::vector<std::unique_ptr<DataElementBase>>& Elements() const { return elements_; }
    std::vector<DataElementBase*> TopLevelElements() const;
    DataElementBase* FindTopLevel(std::uint32_t category) const;

    int LastGroupNumber() const { return lastGroupNumber_; }
    void SetLastGroupNumber(int number) { lastGroupNumber_ = number; }

    /// Passes over elements without attributes, which have no context, and relays an element's failure.
    ElementSummary SummariseElements() const;
    /// The bit of `category` in the answer of `GetDataElementCategories`.
    static std::uint32_t CategoryBit(DataElementCategory category);

private:
    DataElementBase* FindTopLevel(const std::string& name) const;
    void RequireFreeAtTopLevel(const std::string& name, std::uint32_t category) const;
    void AttachAtTopLevel(DataElementBase& element);

    Version version_;
    std::wstring path_;
    Access access_;
    int lastGroupNumber_ = 0;
    std::unique_ptr<MetaDataRootImpl> root_;
    std::vector<std::unique_ptr<DataElementBase>> elements_;  // After the root: they unbind their nodes.
};

}  // namespace Vosk::Dodivizod::Storage
