#pragma once

#include "host-interfaces/DataElement.h"

namespace Vosk::Dodivizod::Analysis {

/// An ordered list of other elements of the same file. The filer owns the members too.
class SequenceElement : public virtual DataElement {
public:
    ~SequenceElement() override;

    /// The sub-type given at creation, or the empty text. Leaves the status alone.
    virtual const std::string& GetSubType() = 0;
    virtual int GetCount() = 0;
    /// Null when out of range.
    virtual DataElement* GetElement(int index) = 0;
    /// Appends an element of the same filer. A fixed-header file takes measurements only.
    virtual void AddElement(DataElement* element) = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
