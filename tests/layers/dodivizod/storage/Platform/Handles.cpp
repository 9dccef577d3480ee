// Refused: the platform lies below the checked layer.
#include "dodivizod/storage/Hdf5/Checked/Handle.h"
