#pragma once

#include <memory>

#include "dodivizod/storage/Hdf5/Checked/Library.h"
#include "dodivizod/storage/Staging/StagedFile.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Makes the library reach a file through a `Staging::StagedFile`. The driver adds nothing to the file, which stays an
/// ordinary HDF5 file. It is registered for this one file and must outlive it; the `ContainerFile` owns it.
class FileDriver {
public:
    explicit FileDriver(std::shared_ptr<Staging::StagedFile> file);

    /// For `H5Fopen` and `H5Fcreate`.
    hid_t AccessList() const { return *accessList_; }

private:
    // Shared with the library, which keeps a damaged file open when it fails to close it.
    std::shared_ptr<Staging::StagedFile> file_;
    Handle driver_;
    Handle accessList_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
