#pragma once

#include <vector>

#include "dodivizod/storage/Hdf5/Checked/Compression.h"
#include "dodivizod/storage/Hdf5/Checked/Library.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Extents or positions, the slowest axis first.
using Shape = std::vector<hsize_t>;

/// What a new dataset is to be.
struct DataSetLayout {
    enum Kind {
        Block,   ///< Chunks are as large along every axis.
        Slices,  ///< Chunks are whole rows or frames, as far as those fit.
        Table,   ///< As `Block`, and the dataset can grow.
    };

    hid_t fileType;
    Shape shape;
    Kind kind;
};

/// Chooses the chunks and the filter.
Handle MakeDataSetCreatePropList(const DataSetLayout& layout, const Compression& compression);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
