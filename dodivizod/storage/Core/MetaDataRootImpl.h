#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "dodivizod/storage/Core/MetaDataNodeImpl.h"

namespace Vosk::Dodivizod::Storage {

/// The root of one open file's metadata tree. The filer owns it, and it owns every node and link.
class MetaDataRootImpl final : public MetaDataNodeImpl, public MetaDataRoot {
public:
    explicit MetaDataRootImpl(DataFiler* filer) : MetaDataNodeImpl("Root", *this), filer_(filer) {}

    MetaDataNode* CreateNode(const std::string& name) override {
        return Perform([&] { return &NewNode(name); });
    }

    MetaDataNodeImpl& NewNode(std::string name);
    /// A node whose name no other node has, in this file or another.
    MetaDataNodeImpl& NewUniqueNode() { return NewNode(WindowsUtil::MakeGuid()); }
    MetaDataLinkImpl& CreateLink(const std::string& name, MetaDataNodeImpl& source, MetaDataNodeImpl& target);

    DataFiler* Filer() const { return filer_; }

    /// Changes whenever the host edits the tree, which outdates what the module has cached of it.
    std::uint64_t HostEdits() const { return hostEdits_; }
    void CountHostEdit() { ++hostEdits_; }

private:
    DataFiler* filer_;
    std::deque<MetaDataNodeImpl> ownedNodes_;
    std::deque<MetaDataLinkImpl> ownedLinks_;
    std::uint64_t hostEdits_ = 0;
};

}  // namespace Vosk::Dodivizod::Storage
