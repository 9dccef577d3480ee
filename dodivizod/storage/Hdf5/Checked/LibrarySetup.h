#pragma once

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Readies the HDF5 library when the module is loaded; false when it cannot be used. Nothing needs undoing at
/// unload: between two calls, the library holds no pointer into the module but those of an open file.
bool SetUpLibrary();

}  // namespace Vosk::Dodivizod::Storage::Hdf5
