#pragma once

#include <string>

#include "host-interfaces/ManagedReferenceHolder.h"
#include "host-interfaces/Status.h"

namespace Vosk::Dodivizod::Analysis {

class DataFiler;
class MetaDataLink;
class MetaDataRoot;

/// A named node in the tree of facts that every open file has. A fact is a link, named by its key, to a
/// node that is named by its value. Link names are compared without regard to case and are unique within
/// a node; node names need not be.
///
/// The root owns every node and link of its tree, and the filer owns the root: all die at `Close`.
class MetaDataNode : public virtual ManagedReferenceHolder {
public:
    ~MetaDataNode() override;

    /// The element or attributes object that is bound to the node, or null.
    virtual ManagedReferenceHolder* GetDataObject() = 0;
    /// Binds an object, which the node does not own, in place of any other.
    virtual void SetDataObject(ManagedReferenceHolder* object) = 0;
    /// The filer of the node's tree.
    virtual DataFiler* GetFiler() = 0;
    virtual DataFiler* GetFiler() const = 0;
    virtual bool HasDataObject() = 0;

    /// Null when the node has no such link.
    virtual MetaDataLink* GetLink(const std::string& name) = 0;
    /// In the order of addition; null when out of range.
    virtual MetaDataLink* GetLink(int index) = 0;
    virtual int GetLinkCount() = 0;

    virtual const std::string& GetName() = 0;
    virtual MetaDataRoot* GetRoot() = 0;
    virtual Status& GetStatus() = 0;

    /// Adding a link that is there already changes nothing. Fails with `NullArgument`, `ForeignTree`, or
    /// `LinkNameInUse` when the name leads to another target.
    virtual void AddLink(const std::string& name, MetaDataNode* target) = 0;
    /// Detaches the link, if there is one. The link object lives on until the tree ends.
    virtual void RemoveLink(const std::string& name) = 0;
};

/// The node named "Root". Its links lead to the file's top-level elements.
class MetaDataRoot : public virtual MetaDataNode {
public:
    ~MetaDataRoot() override;

    /// A new node of this tree, owned by the root and not yet linked.
    virtual MetaDataNode* CreateNode(const std::string& name) = 0;
};

/// A named edge between two nodes of one tree, owned by the tree's root.
class MetaDataLink : public virtual ManagedReferenceHolder {
public:
    ~MetaDataLink() override;

    virtual MetaDataNode* GetTargetNode() = 0;
    virtual const std::string& GetName() = 0;
    virtual MetaDataNode* GetSourceNode() = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
