#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Core/ManagedReferenceHolderImpl.h"

namespace Vosk::Dodivizod::Storage {

class MetaDataNodeImpl;
class MetaDataRootImpl;

/// A link of the metadata tree, owned by the tree's root.
class MetaDataLinkImpl final : public MetaDataLink, public ManagedReferenceHolderImpl {
public:
    MetaDataLinkImpl(std::string name, MetaDataNodeImpl& source, MetaDataNodeImpl& target)
        : name_(std::move(name)), source_(source), target_(target) {}

    MetaDataNode* GetTargetNode() override;
    const std::string& GetName() override { return name_; }
    MetaDataNode* GetSourceNode() override;

    MetaDataNodeImpl& Target() const { return target_; }

private:
    std::string name_;
    MetaDataNodeImpl& source_;
    MetaDataNodeImpl& target_;
};

/// A node of the metadata tree, owned by the tree's root.
///
/// The module itself uses the second group of operations. They throw a `Failure` and touch no status, so
/// threads that only look things up do not disturb each other.
class MetaDataNodeImpl : public virtual MetaDataNode, public ManagedReferenceHolderImpl, protected StatusHolder {
public:
    MetaDataNodeImpl(std::string name, MetaDataRootImpl& root) : name_(std::move(name)), root_(root) {}

    ManagedReferenceHolder* GetDataObject() final { return Succeed(object_); }
    void SetDataObject(ManagedReferenceHolder* object) final;
    DataFiler* GetFiler() final { return Succeed(std::as_const(*this).GetFiler()); }
    DataFiler* GetFiler() const final;
    bool HasDataObject() final { return Succeed(object_ != nullptr); }
    MetaDataLink* GetLink(const std::string& name) final { return Succeed(FindLink(name)); }
    MetaDataLink* GetLink(int index) final;
    int GetLinkCount() final { return Succeed(static_cast<int>(links_.size())); }
    const std::string& GetName() final { return Succeed(name_); }
    MetaDataRoot* GetRoot() final;
    Status& GetStatus() final { return OwnStatus(); }
    void AddLink(const std::string& name, MetaDataNode* target) final;
    void RemoveLink(const std::string& name) final;

    const std::string& Name() const { return name_; }
    MetaDataRootImpl& Root() const { return root_; }
    const std::vector<MetaDataLinkImpl*>& Links() const { return links_; }

    void Bind(ManagedReferenceHolder* object) { object_ = object; }
    /// The bound object when it is a `T`, else null.
    template <class T>
    T* Bound() const {
        return dynamic_cast<T*>(object_);
    }

    /// Null when there is no such link.
    MetaDataNodeImpl* FindTarget(std::string_view linkName) const;
    /// Fails with `LinkNameInUse` when the name leads to another target.
    void Link(const std::string& linkName, MetaDataNodeImpl& target);
    void Unlink(std::string_view linkName);

    /// The value of a fact; empty when the node lacks it.
    const std::string& Fact(std::string_view key) const;
    /// Replaces a fact. The former value's node stays in the tree, unreachable.
    void SetFact(const std::string& key, std::string value);

private:
    MetaDataLinkImpl* FindLink(std::string_view linkName) const;

    std::string name_;
    MetaDataRootImpl& root_;
    std::vector<MetaDataLinkImpl*> links_;
    ManagedReferenceHolder* object_ = nullptr;
};

}  // namespace Vosk::Dodivizod::Storage
