#pragma once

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

/// The links whose rows `WriteMetaData` would store, in the same order. Nodes and links never change their names or
/// targets, so while the tree answers the same links, it would be stored as the same rows.
using StoredLinks = std::vector<const MetaDataLinkImpl*>;
StoredLinks ListStoredLinks(const MetaDataRootImpl& root);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
