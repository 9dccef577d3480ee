// Refused: Shortcut.h is a link to Hdf5/Container.h, and the container lies above the core.
#include "Shortcut.h"
