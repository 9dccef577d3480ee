#include "dodivizod/storage/Hdf5/Checked/Handle.h"

#include <H5Fpublic.h>
