#pragma once

// Allowed: the operating system's headers in Platform/, and the core below it.
#include <sys/stat.h>

#include "dodivizod/storage/Core/Strings.h"
