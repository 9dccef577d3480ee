#pragma once

#include <cstdint>
#include <functional>

#include "dodivizod/storage/Hdf5/Checked/DataSet.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// A data item on its way into the file. It borrows the caller's data. Whoever makes one has checked what can be
/// checked without a pass over the values, so that such an item is refused before the file is touched; the values
/// themselves may be checked on the way, batch by batch, by `write`.
struct NewItem {
    ElementDataType type;
    DataSetLayout layout;
    /// Writes the values and the attributes, which include the element's group number. A refusal part way leaves
    /// the values that it wrote.
    std::function<void(DataSet& dataSet, std::int32_t groupNumber)> write;
    /// Refuses what `write` would refuse part way. Called with a stored item's dataset before `write` goes over its
    /// values, which a refusal part way would spoil; empty when `write` refuses no value.
    std::function<void(const DataSet& stored)> refuseValues;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
