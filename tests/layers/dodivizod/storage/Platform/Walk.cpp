// Allowed: the operating system's headers in Platform/.
#include <fts.h>

#include "dodivizod/storage/Platform/Files.h"
