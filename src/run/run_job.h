// One configuration run as a front end carries it out: the run's transcript, pacing, stop
// request, sheet source and timing around do_the_dance. The window, `run`, `batch` and `preview`
// all start their runs through it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "ports/ports.h"
#include "run/cancellation.h"
#include "run/configuration_run.h"
#include "run/job_host_key.h"
#include "settings/settings.h"

namespace cpe {

// A sheet source for the address the job names; `tell_operator` carries a line for the message
// pane (the consent address of the Google sign-in).
using SheetOpener = std::function<std::unique_ptr<Sheet>(
    const std::string& address, std::function<void(const std::string&)> tell_operator)>;

// What the attempts of one batch job share: the job's RUN-ID, and its dump before clearing, which
// only the first attempt that reaches the clearing reads (a later one would read a router that
// attempt may have cleared already). Attempts run one after another, never at once.
struct JobAttempts {
  std::string run_id;  // made by the first attempt
  bool reached_clearing = false;
  std::string before_dump;
  std::optional<std::string> router_serial;
};

struct JobServices {
  ConnectFn connect;
  SheetOpener open_sheet;
  Settings settings;                    // pace_scale, transcript_dir, parking URL
  std::shared_ptr<CancelToken> cancel;  // may be null
  RouterModelFn router_model;           // the sheet check's router; empty: no check
  RunExplanation* explain = nullptr;    // the cells behind each command, when given
  // A dump the operator's path cannot take is kept beside the transcript or in the state
  // folder (run/kept_dump.h): for front ends that cannot ask again.
  bool keep_unsaved_dumps = false;
  // The key a batch job's attempts must meet, when the connect function checks it against this
  // (wiring/real_services.h); run_job tells it when the router has been cleared and shows the
  // key it took instead. Null: no memory across runs.
  std::shared_ptr<JobHostKey> host_key = {};
  // The dump before clearing is written beside the transcript, or in the state folder when there
  // is no transcript; false: it is read but written nowhere (a preview).
  bool keep_before_dump = true;
  // Shared by the attempts of one job (see JobAttempts); null: every run is on its own.
  std::shared_ptr<JobAttempts> attempts = {};
  // Told the cleaned dump before clearing and the export's cleaned dump (before any privilege
  // list is written into it), each once, whether or not it is kept or saved. Must not throw.
  DumpHook before_dump_cleaned = {};
  DumpHook after_dump_cleaned = {};
  // The front end records the run in the history (history/history_recorder.h): the run's line on
  // what its dump changed names `cpe-configure diff RUN-ID`.
  bool recorded_in_history = false;
  // The run's problem list (RunOptions::list_problems): false for a front end that writes no
  // report.
  bool list_problems = true;
};

struct JobReport {
  RunResult result;  // result.run_id names the run
  double seconds = 0;
  std::string transcript;  // empty when none was written
};

// What a run's transcript says of a hang-up once the router has been cleared.
inline constexpr std::string_view kHangUpGoesOn = "Hang-up received; the run goes on to its end.";

// Runs the job with `op` (which answers the save dialog and the privileges box) and `console`
// for diagnostics. A transcript goes to settings.transcript_dir unless it is empty; when it
// cannot be created the message pane says so and the run goes on without one. The password in
// `inputs` (move it in) reaches the connect function only, and is wiped once the login is over.
JobReport run_job(RunInputs inputs, const JobServices& services, Operator& op,
                  std::ostream& console);

// "completed", "connect failed", ... for summaries and reports.
const char* outcome_name(RunOutcome outcome);

}  // namespace cpe
