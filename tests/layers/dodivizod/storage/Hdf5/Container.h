#pragma once

// Allowed: the container reaches the checked layer and, through it, the platform.
#include "dodivizod/storage/Hdf5/Checked/Handle.h"
#include "dodivizod/storage/Platform/Files.h"
