// Refused: the short name reaches Hdf5/Checked/Handle.h through an include directory of the build.
#include "Handle.h"
// Refused: an HDF5 header outside Hdf5/Checked/, though Handle.h has already opened it and its guard skips it here.
#include <H5Ppublic.h>
