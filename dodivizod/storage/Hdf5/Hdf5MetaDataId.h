#pragma once

#include <string>

#include "dodivizod/storage/Core/MetaDataNodeImpl.h"
#include "dodivizod/storage/Hdf5/ContainerNames.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// The facts of a data item in a container file: a view of its node.
class Hdf5MetaDataId {
public:
    explicit Hdf5MetaDataId(MetaDataNodeImpl& node) : node_(node) {}

    ElementDataType GetDataType() const { return DataElement::ToElementDataType(node_.Fact(names::dataType)); }
    const std::string& GetPath() const { return node_.Fact(names::path); }
    /// Whether the node describes a data item at all.
    bool IsItem() const { return !GetPath().empty() && !node_.Fact(names::name).empty(); }

    void SetDataType(ElementDataType type) { node_.SetFact(names::dataType, DataElement::ToString(type)); }
    void SetName(const std::string& name) { node_.SetFact(names::name, name); }
    void SetPath(const std::string& path) { node_.SetFact(names::path, path); }

private:
    MetaDataNodeImpl& node_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
