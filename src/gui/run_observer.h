// What the window learns of a run in progress beyond its pane lines: whether anything has been
// sent to the router yet, which decides what stopping the run leaves behind. The run's services
// are wrapped so that the run itself needs to know nothing of it.
#pragma once

#include <functional>

#include "run/run_job.h"

namespace cpe {

struct RunObserver {
  // Called on the run's thread, once, just before the first command of the run goes to the
  // router (the run clears the router with it).
  std::function<void()> first_command;
};

// `services` with the connection wrapped so that `observer` hears of the run's progress. The
// wrapped services do everything the given ones do, in the same order.
JobServices observed(JobServices services, RunObserver observer);

}  // namespace cpe
