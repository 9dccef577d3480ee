#pragma once

// Refused: no unit includes this header, so the check runs it on its own.
#include <dlfcn.h>
