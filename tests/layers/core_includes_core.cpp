// Builds: a core file sees the core headers.
#include "core/grid.h"
