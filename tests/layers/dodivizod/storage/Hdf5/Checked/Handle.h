#pragma once

// Allowed: HDF5's headers in the checked layer, and the platform below it.
#include <hdf5.h>

#include "dodivizod/storage/Platform/Files.h"
