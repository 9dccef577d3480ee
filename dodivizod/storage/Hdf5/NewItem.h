#pragma once

#include <cstdint>
#include <functional>

#include "dodivizod/storage/Hdf5/Checked/DataSet.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// A data item on its way into the file. Whoever makes one has checked the caller's data, so that an item which
/// cannot be stored is refused before the file is touched. It borrows that data.
struct NewItem {
    ElementDataType type;
    DataSetLayout layout;
    /// Writes the values and the attributes, which include the element's group number.
    std::function<void(DataSet& dataSet, std::int32_t groupNumber)> write;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
