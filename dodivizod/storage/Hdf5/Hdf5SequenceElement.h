#pragma once

#include "dodivizod/storage/Core/SequenceItems.h"
#include "dodivizod/storage/Hdf5/Hdf5DataElement.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// A sequence in a container file. It takes members of any kind; they are stored in the metadata tree alone.
class Hdf5SequenceElement final : public SequenceItems<Hdf5DataElement, MemberChain::Head::StaysEmpty> {
public:
    using SequenceItems::SequenceItems;

private:
    bool IsOwnLink(std::string_view name) const override {
        return EqualsIgnoringCase(name, names::first) || EqualsIgnoringCase(name, names::rest) ||
               Hdf5DataElement::IsOwnLink(name);
    }
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
