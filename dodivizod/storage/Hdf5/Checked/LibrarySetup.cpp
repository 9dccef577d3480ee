#include "dodivizod/storage/Hdf5/Checked/LibrarySetup.h"

#include "dodivizod/storage/Hdf5/Checked/Library.h"
#include "dodivizod/storage/Platform/SharedLibrary.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

bool SetUpLibrary() {
    // Every thread that has called the library runs the library's code again when it ends, which may be long
    // after the module has gone.
    KeepLibraryLoaded(reinterpret_cast<const void*>(&H5open));
    return Attempt([] { Call(StatusCode::General, H5open); }).IsSuccess();
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
