// Allowed: the root reaches every layer down the rows.
#include "dodivizod/storage/Hdf5/Container.h"
#include "dodivizod/storage/Platform/Files.h"
