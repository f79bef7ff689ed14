// What the window learns of a run in progress beyond its pane lines: the phase the run is in,
// for the progress bar, and whether anything has been sent to the router yet, which decides what
// stopping the run leaves behind. The run's services are wrapped so that the run itself needs to
// know nothing of it.
#pragma once

#include <functional>

#include "run/run_job.h"

namespace cpe {

// The phases of a run before and after its sections, in their order.
enum class RunPhase {
  connecting,           // the SSH connection and login
  reading_sheet,        // the sheet's credentials and grid
  waiting_for_sign_in,  // the Google consent in the browser
  checking_sheet,       // the whole configuration against the built-in router model
  clearing_router,      // the first command, which clears the router
  saving_dump,          // the save dialog, the dump fetched and written
};

// "Connecting", "Reading the sheet", "Waiting for the Google sign-in", "Checking the sheet",
// "Clearing the router", "Saving the dump".
const char* phase_text(RunPhase phase);

struct RunObserver {
  // Called on the run's thread as the run enters each phase but saving_dump (the window sees
  // that one itself); a phase may be entered again (the sheet is read after the sign-in).
  std::function<void(RunPhase)> phase;
  // Called on the run's thread, once, just before the first command of the run goes to the
  // router (the run clears the router with it).
  std::function<void()> first_command;
};

// `services` with the connection, the sheet opener and the router model wrapped so that
// `observer` hears of the run's progress. The wrapped services do everything the given ones do,
// in the same order.
JobServices observed(JobServices services, RunObserver observer);

}  // namespace cpe
