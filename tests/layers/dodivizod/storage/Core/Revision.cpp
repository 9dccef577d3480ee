// Allowed: the generated header lies in Core/ too. What it includes is refused there.
#include "Revision.h"
