#include "dodivizod/storage/Core/MemberChain.h"

#include <unordered_set>

#include "dodivizod/storage/Core/MetaDataRootImpl.h"

namespace Vosk::Dodivizod::Storage {

const std::vector<DataElementBase*>& MemberChain::Members() {
    Refresh();
    return members_;
}

void MemberChain::Append(DataElementBase& member) {
    Refresh();
    if (style_ == Head::HoldsMember && head_.FindTarget(names::first) == nullptr) {
        head_.Link(names::first, member.Node());
        walkedAtEdit_.reset();
        return;
    }
    MetaDataNodeImpl& cell = head_.Root().NewUniqueNode();
    cell.Link(names::first, member.Node());
    lastCell_->Unlink(names::rest);  // There is one only where a damaged chain turns back on itself.
    lastCell_->Link(names::rest, cell);
    lastCell_ = &cell;
    endOfChain_ = nullptr;
    members_.push_back(&member);
}

void MemberChain::Refresh() {
    const std::uint64_t edits = head_.Root().HostEdits();
    // Two sequences may share their tail, and the other one may have grown it.
    if (walkedAtEdit_ == edits && lastCell_->FindTarget(names::rest) == endOfChain_) return;

    members_.clear();
    std::unordered_set<const MetaDataNodeImpl*> visited;
    MetaDataNodeImpl* cell = &head_;
    for (; cell != nullptr && visited.insert(cell).second; cell = cell->FindTarget(names::rest)) {
        const MetaDataNodeImpl* const target = cell->FindTarget(names::first);
        if (auto* const member = target != nullptr ? target->Bound<DataElementBase>() : nullptr)
            members_.push_back(member);
        lastCell_ = cell;
    }
    endOfChain_ = cell;
    walkedAtEdit_ = edits;
}

}  // namespace Vosk::Dodivizod::Storage
