#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dodivizod/storage/Core/MetaDataRootImpl.h"

// The dataset "/MetaData", which holds a file's metadata tree with one row for each link. It knows nodes by their
// names only, so nodes of one name come back as one.
namespace Vosk::Dodivizod::Storage::Hdf5 {

class ContainerFile;

using NodesByName = std::map<std::string, MetaDataNodeImpl*>;

/// Builds the tree and answers its nodes; nothing when the file has no table. A damaged table links nothing.
std::optional<NodesByName> LoadMetaDataLinks(ContainerFile& file, MetaDataRootImpl& root);

/// Stores what can be reached from the root. The order of each node's links turns round.
void WriteMetaData(ContainerFile& file, const MetaDataRootImpl& root);

/// The rows that `WriteMetaData` would store, in the same order, as their texts: a link that took the place of
/// another in memory may have other names.
using StoredLinks = std::vector<std::array<std::string, 3>>;
StoredLinks ListStoredLinks(const MetaDataRootImpl& root);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
