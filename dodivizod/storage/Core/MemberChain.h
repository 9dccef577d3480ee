#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dodivizod/storage/Core/DataElementBase.h"

namespace Vosk::Dodivizod::Storage {

/// The members of a sequence. They live in the metadata tree as a chain of cells that starts at the sequence's
/// own node: "First" leads to a cell's member and "Rest" to the next cell. The chain is walked once, and again
/// only after the host has edited the tree, so that neither indexing nor appending grows with its length.
class MemberChain {
public:
    /// Whether the sequence's own node takes the first member, or only starts the chain.
    enum class Head { HoldsMember, StaysEmpty };

    MemberChain(MetaDataNodeImpl& head, Head style) : head_(head), style_(style) {}

    const std::vector<DataElementBase*>& Members();
    void Append(DataElementBase& member);

private:
    void Refresh();

    MetaDataNodeImpl& head_;
    Head style_;
    std::optional<std::uint64_t> walkedAtEdit_;
    std::vector<DataElementBase*> members_;
    MetaDataNodeImpl* lastCell_ = nullptr;
    /// Where the last cell's "Rest" led: nowhere, or back into a damaged chain.
    const MetaDataNodeImpl* endOfChain_ = nullptr;
};

}  // namespace Vosk::Dodivizod::Storage
