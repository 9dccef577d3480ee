/*
 * Stores the parts of an acquisition as separate items of the element, after the checks for write
 * access and for new items have passed. A part whose pointer is null is left out.
 */
#include "dodivizod/storage/Hdf5/Hdf5AcquisitionElement.h"

#include "dodivizod/storage/Hdf5/StoredFrames.h"
#include "dodivizod/storage/Hdf5/StoredMatrix.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

void Hdf5AcquisitionElement::WriteAcquisition(const AcquisitionData& data) {
    Perform([&] {
        GetAccess().RequireWritable();
        RequireNewItems(data);
        const auto storeMap = [&](const char* name, const IntMatrix2D* map) {
            // The name serves twice: as the item's name and as the group under "/Data/" in which
            // `StoreItem` creates the dataset.
            if (map != nullptr) StoreItem(name, name, MatrixItem(*map));
        };
        if (data.frameBuffer != nullptr)
            StoreItem(names::frameBuffer, names::frameBuffer, FramesItem(*data.frameBuffer));
        storeMap(names::peakFrame, data.peakFrame);
        storeMap(names::contrast, data.contrast);
        storeMap(names::containerDispersionRegionMap, data.dispersionRegionMap);
        storeMap(names::mask, data.mask);
    });
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
