// A destructor that is defined here keeps its interface's type information in this library, where the host
// and every module share it.

#include "host-interfaces/Core.h"

namespace Vosk::Dodivizod::Analysis {

ManagedReferenceHolder::~ManagedReferenceHolder() = default;
MetaDataNode::~MetaDataNode() = default;
MetaDataRoot::~MetaDataRoot() = default;
MetaDataLink::~MetaDataLink() = default;
IOChunker::~IOChunker() = default;
DataAttributes::~DataAttributes() = default;
MeasurementElement::~MeasurementElement() = default;
AcquisitionElement::~AcquisitionElement() = default;
SequenceElement::~SequenceElement() = default;
SysCharElement::~SysCharElement() = default;
VolantrixSignalElement::~VolantrixSignalElement() = default;

}  // namespace Vosk::Dodivizod::Analysis
