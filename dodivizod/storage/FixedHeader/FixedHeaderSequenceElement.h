#pragma once

#include <string>

#include "dodivizod/storage/Core/SequenceItems.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataElement.h"

namespace Vosk::Dodivizod::Storage {

/// The measurements of a file that holds several. It has no header and is not stored itself: the scan makes one
/// whenever it meets a second element.
class FixedHeaderSequenceElement final : public SequenceItems<FixedHeaderDataElement, MemberChain::Head::HoldsMember> {
public:
    FixedHeaderSequenceElement(FixedHeaderDataFiler& filer, const std::string& name, int groupNumber,
                               const std::string& subType)
        : SequenceItems(filer, name, groupNumber, DataElementCategory::Sequence, {}, nullptr, subType) {}

private:
    void CheckMember(const DataElementBase& member) const override {
        if (member.Category() != DataElementCategory::Measurement)
            throw Failure(StatusCode::NotSupported, "Only Measurement elements can be stored in a sequence");
    }
};

}  // namespace Vosk::Dodivizod::Storage
