#pragma once

#include "dodivizod/storage/Hdf5/NewItem.h"

// An image is a dataset {height, stride / 3, 3} of bytes, red first: a true-colour image by the HDF5 convention, whose
// rows include the caller's padding. Two further attributes give the caller's width and stride.
namespace Vosk::Dodivizod::Storage::Hdf5 {

/// How an image lies in the caller's memory.
struct ImageGeometry {
    int width = 0;
    int height = 0;
    int stride = 0;
};

NewItem ImageItem(const void* data, const ImageGeometry& geometry, bool swapRedBlue);

/// `geometry` must be the stored one.
void ReadStoredImage(const DataSet& dataSet, void* buffer, const ImageGeometry& geometry, bool swapRedBlue);

ImageGeometry GetImageInfo(const DataSet& dataSet);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
