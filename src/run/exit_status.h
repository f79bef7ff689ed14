// How cpe-configure tells a script the way a run ended.
#pragma once

#include "run/configuration_run.h"

namespace cpe {

// 0 completed, 1 failed, 3 connect failed, 4 no data, 5 sheet HTTP error, 6 stopped, 7 completed
// with problems, 8 stopped before clearing the router because the sheet has problems (and 2 for
// bad arguments, before any run).
int exit_status(RunOutcome outcome);

}  // namespace cpe
