#pragma once

#include <utility>

#include "dodivizod/storage/Core/AcquisitionItems.h"
#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/Hdf5DataElement.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// An acquisition in a container file.
class Hdf5AcquisitionElement final : public Hdf5DataElement, public AcquisitionItems {
public:
    /// Takes the arguments of either constructor of `Hdf5DataElement`.
    template <class... Arguments>
    explicit Hdf5AcquisitionElement(Hdf5DataFiler& filer, Arguments&&... arguments)
        : Hdf5DataElement(filer, std::forward<Arguments>(arguments)...),
          AcquisitionItems(names::containerDispersionRegionMap) {}

    void WriteAcquisition(const AcquisitionData& data) override;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
