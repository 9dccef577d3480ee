#include "dodivizod/storage/Core/MetaDataNodeImpl.h"

#include <algorithm>

#include "dodivizod/storage/Core/MetaDataRootImpl.h"
#include "dodivizod/storage/Core/Strings.h"

namespace Vosk::Dodivizod::Storage {

MetaDataNode* MetaDataLinkImpl::GetTargetNode() { return &target_; }

MetaDataNode* MetaDataLinkImpl::GetSourceNode() { return &source_; }

void MetaDataNodeImpl::SetDataObject(ManagedReferenceHolder* object) {
    ResetStatus();
    root_.CountHostEdit();
    Bind(object);
}

DataFiler* MetaDataNodeImpl::GetFiler() const { return root_.Filer(); }

MetaDataLink* MetaDataNodeImpl::GetLink(int index) {
    ResetStatus();
    return index >= 0 && index < std::ssize(links_) ? links_[static_cast<std::size_t>(index)] : nullptr;
}

MetaDataRoot* MetaDataNodeImpl::GetRoot() { return Succeed(&root_); }

void MetaDataNodeImpl::AddLink(const std::string& name, MetaDataNode* target) {
    Perform([&] {
        if (target == nullptr) throw Failure(StatusCode::NullArgument, "target");
        auto* const node = dynamic_cast<MetaDataNodeImpl*>(target);
        if (node == nullptr || &node->root_ != &root_) throw Failure(StatusCode::ForeignTree);
        root_.CountHostEdit();
        Link(name, *node);
    });
}

void MetaDataNodeImpl::RemoveLink(const std::string& name) {
    ResetStatus();
    root_.CountHostEdit();
    Unlink(name);
}

MetaDataNodeImpl* MetaDataNodeImpl::FindTarget(std::string_view linkName) const {
    const MetaDataLinkImpl* const link = FindLink(linkName);
    return link != nullptr ? &link->Target() : nullptr;
}

void MetaDataNodeImpl::Link(const std::string& linkName, MetaDataNodeImpl& target) {
    const MetaDataNodeImpl* const present = FindTarget(linkName);
    if (present == nullptr) return links_.push_back(&root_.CreateLink(linkName, *this, target));
    if (present != &target) throw Failure(StatusCode::LinkNameInUse, linkName);
}

void MetaDataNodeImpl::Unlink(std::string_view linkName) { std::erase(links_, FindLink(linkName)); }

const std::string& MetaDataNodeImpl::Fact(std::string_view key) const {
    const MetaDataNodeImpl* const value = FindTarget(key);
    return value != nullptr ? value->name_ : emptyString;
}

void MetaDataNodeImpl::SetFact(const std::string& key, std::string value) {
    MetaDataNodeImpl& valueNode = root_.NewNode(std::move(value));
    Unlink(key);
    Link(key, valueNode);
}

MetaDataLinkImpl* MetaDataNodeImpl::FindLink(std::string_view linkName) const {
    const auto found = std::ranges::find_if(
        links_, [&](MetaDataLinkImpl* link) { return EqualsIgnoringCase(link->GetName(), linkName); });
    return found != links_.end() ? *found : nullptr;
}

}  // namespace Vosk::Dodivizod::Storage
