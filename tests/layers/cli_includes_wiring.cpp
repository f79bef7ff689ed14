// Builds: the composition root is what the front ends see of the adapters.
#include "wiring/preview_router.h"
#include "wiring/real_services.h"
#include "wiring/sheet_access.h"
#include "wiring/utc_stamp.h"
