#pragma once

#include <string>

#include "dodivizod/storage/Core/DataFilerBase.h"
#include "dodivizod/storage/Core/MemberChain.h"

namespace Vosk::Dodivizod::Storage {

/// A mixin that makes a sequence of either family's element class.
template <class Element, MemberChain::Head Style>
class SequenceItems : public Element, public SequenceElement {
public:
    using Element::Element;

    const std::string& GetSubType() final { return this->Node().Fact(names::elementSubType); }

    int GetCount() final {
        return this->Perform([&] { return static_cast<int>(chain_.Members().size()); });
    }

    DataElement* GetElement(int index) final {
        return this->Perform([&] {
            const auto& members = chain_.Members();
            return index >= 0 && index < std::ssize(members) ? members[static_cast<std::size_t>(index)] : nullptr;
        });
    }

    void AddElement(DataElement* element) final {
        this->Perform([&] {
            this->GetAccess().RequireWritable();
            DataElementBase& member = this->Filer().RequireOwn(element);
            CheckMember(member);
            chain_.Append(member);
        });
    }

protected:
    /// Fails when the family's sequences cannot hold `member`.
    virtual void CheckMember(const DataElementBase& /*member*/) const {}

private:
    MemberChain chain_{this->Node(), Style};
};

}  // namespace Vosk::Dodivizod::Storage
