#pragma once

#include <cstdint>
#include <string>

#include "dodivizod/storage/Core/Access.h"
#include "dodivizod/storage/Core/MetaDataNodeImpl.h"
#include "dodivizod/storage/Core/Names.h"

namespace Vosk::Dodivizod::Storage {

class DataFilerBase;

/// What the elements of both families share: the node that holds an element's facts and the links to its
/// items, and the operations that follow from that node or only rearrange their arguments. The filer owns
/// the element; its destructor writes nothing. It holds a status of its own, so one thread uses it at a time.
class DataElementBase : public virtual DataElement, public ManagedReferenceHolderImpl, protected StatusHolder {
public:
    ~DataElementBase() override { node_.Bind(nullptr); }

    bool HasData(const std::string& name) final { return Succeed(node_.FindTarget(name) != nullptr); }
    DataFiler* GetFiler() final;
    const std::string& GetName() final { return Succeed(Name()); }
    Status& GetStatus() final { return OwnStatus(); }
    DataElementCategory GetCategory() final { return Succeed(category_); }
    std::uint32_t* GetVersion(std::uint32_t* version) final;

    using DataElement::GetDataContext;
    using DataElement::ReadFrameBuffer;
    using DataElement::SetDataContext;
    void ReadFrameBuffer(const std::string& name, FrameBuffer& frameBuffer, const Window2D* window) final;
    void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                        bool keepExisting, bool overwrite) final;
    void GetDataContext(DataContext& context, const std::string& name, bool keepExisting, bool overwrite) final;
    void GetDataContext(DataContext& context, bool keepExisting, bool overwrite) final;
    void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                        const PropertyBag* dataAttributes) final;
    void SetDataContext(const DataContext& context, const std::string& name) final;
    void SetDataContext(const DataContext& context) final;

    // For the module's own objects; none of these touches the status.

    DataFilerBase& Filer() const { return filer_; }
    MetaDataNodeImpl& Node() const { return node_; }
    const std::string& Name() const { return node_.Fact(names::name); }
    DataElementCategory Category() const { return category_; }
    /// The element's number within its file; -1 when a stored element has none.
    int GetGroupNumber() const { return groupNumber_; }

protected:
    /// A new element, with a node of its own that is not linked yet.
    DataElementBase(DataFilerBase& filer, const std::string& name, int groupNumber, std::uint32_t category,
                    const std::string& subType);
    /// The element that a stored node describes.
    DataElementBase(DataFilerBase& filer, MetaDataNodeImpl& node);

    const Access& GetAccess() const;
    /// The measurement that is linked as "SystemError", or null.
    MeasurementElement* FindSystemError() const;

private:
    DataFilerBase& filer_;
    MetaDataNodeImpl& node_;
    DataElementCategory category_;
    int groupNumber_;
};

}  // namespace Vosk::Dodivizod::Storage
