#pragma once

#include "dodivizod/storage/Core/MetaDataRootImpl.h"
#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Rebuilds the tree of a file that has no "/MetaData" table: attribute groups and datasets of one "Group Number"
/// are one element, and several elements form a sequence. It makes nodes only, no element objects, and answers the
/// highest group number.
int LoadElements(ContainerFile& file, MetaDataRootImpl& root);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
