// Refused: headers of the operating system outside Platform/, which no list of names foresees.
#include <fts.h>
#include <syscall.h>
#include <x86_64-linux-gnu/sys/stat.h>
// Allowed: the standard library, C's headers included, and the core's own.
#include <stdio.h>

#include <cstdio>
#include <vector>

#include "dodivizod/storage/Core/Strings.h"
