#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dodivizod/storage/Core/Access.h"
#include "dodivizod/storage/Core/DataAttributesBase.h"
#include "dodivizod/storage/Core/MetaDataNodeImpl.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

class ContainerFile;

/// The attributes of a container file or of one of its elements, which owns them. They are the HDF5 attributes of
/// one group: all are read on first use, and those that changed are written when the filer closes the file.
///
/// A property bag is a name in the attribute "Property Bag List". Its entries are the attributes whose names begin
/// with the bag's name and a point.
class Hdf5DataAttributes final : public DataAttributesBase {
public:
    /// `metaData` gets the link "Attributes" when the group at `path` is created. Only an element has a group number.
    Hdf5DataAttributes(ContainerFile& file, const Access& access, std::string path, MetaDataNodeImpl& metaData,
                       std::optional<std::int32_t> groupNumber);

    /// The container has no settings that steer reading.
    void SetAttributes(const PropertyBag* /*bag*/) override {}
    void RemoveAttribute(Name name) override;

    AttributeType FindType(Name name) override;
    AttributeValue ReadValue(Name name, AttributeType wanted) override;
    void WriteValue(Name name, const AttributeValue& value) override;
    void ExportBag(Name name, PropertyBag& bag, bool keepExisting, bool overwrite) override;
    void ImportBag(Name name, const PropertyBag& bag) override;

    /// Whether `WriteAttributes` has something of the host's to write or to report: a value set or removed that
    /// differs from the stored one, or a write that failed since the stored values could not be read.
    bool HasChanges() const;
    /// Writes what has changed. One attribute that fails does not keep the others from being written.
    void WriteAttributes();

private:
    using AttributeMap = std::map<std::string, AttributeValue>;

    AttributeMap& Values();
    void LoadAttributes();
    /// Absence when there is no such attribute.
    AttributeValue FindAttribute(Name name);
    /// Storing absence removes the attribute.
    void Store(Name name, AttributeValue value);
    /// The full names of the bag's entries.
    std::vector<std::string> EntriesOf(Name bagName);
    void UpdateBagList();

    ContainerFile& file_;
    const Access& access_;
    std::string path_;
    MetaDataNodeImpl& metaData_;
    std::optional<std::int32_t> groupNumber_;
    /// Nothing until the first use.
    std::optional<Status> loadOutcome_;
    AttributeMap values_;
    std::set<std::string> changed_;
    bool writeAsked_ = false;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
