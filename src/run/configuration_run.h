// One configuration run: connect, read the sheet, clear the device, configure every section in
// its fixed order, export the cleaned dump, close. Everything goes through the ports; the run's
// state is made fresh for each call, so runs share nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_state.h"
#include "core/run_target.h"
#include "ports/ports.h"
#include "run/dump_reading.h"
#include "run/explanation.h"
#include "run/kept_dump.h"
#include "run/run_problems.h"
#include "run/run_sections.h"
#include "settings/settings.h"

namespace cpe {

// What the operator chose and typed in the window, in its order: the template version and the
// device model (resolved by the front end), then the six texts.
struct RunInputs {
  RunTarget target;
  std::string router_address;
  std::string router_port;  // as typed, e.g. "22"
  std::string router_user;
  std::string router_password;  // never written anywhere
  std::string sheet_address;    // the document id
  std::string sheet_page;       // e.g. "cpe-config"
};

struct RunPorts {
  ConnectFn connect;
  Sheet& sheet;
  Operator& op;
  Pacer& pacer;
  std::ostream& console;
  RouterModelFn router_model = {};    // empty: no sheet check (a preview is itself one)
  RunExplanation* explain = nullptr;  // told which cells stand behind each command, when given
  StopRequested stop_requested = {};  // asked during the dump export's long steps; empty: never
  // Writes a dump the operator's path could not take somewhere else; empty: it is not kept.
  std::function<std::string(const DumpContent& content)> keep_unsaved_dump = {};
  // Told just before "sys atcd" goes out; may throw RunCancelled (then nothing is sent).
  std::function<void()> clearing = {};
  // Writes the dump read before clearing (synced to disk) and returns where; empty: it is read
  // but written nowhere (a preview). Throws FileWriteError.
  std::function<std::string(const DumpContent& content)> keep_before_dump = {};
  // Told the cleaned dump read before clearing, once, whether or not it is kept.
  DumpHook before_dump_cleaned = {};
  // Told the export's cleaned dump, once, before any privilege list is written into it and
  // whether or not it is saved.
  DumpHook after_dump_cleaned = {};
};

// Settings that reach the translators.
struct RunOptions {
  std::string parking_space_acs_url = Settings{}.parking_space_acs_url;
  // The dump before clearing (run/before_dump.h).
  BeforeDump before_dump = Settings{}.before_dump;
  // What the count of the dump's changes at the end leaves out (diff_ignore).
  std::vector<std::string> diff_ignore = {};
  // The run's RUN-ID when it goes into the history: the count's line names `cpe-configure diff`.
  std::string history_run_id = {};
  // RunResult::problem_list, with each problem's command and cells: for the front ends that write
  // a report (a router that takes none of a long sheet's commands gives millions of them).
  bool list_problems = true;
};

enum class RunOutcome {
  completed,                // every section sent, dump exported, connection closed
  completed_with_problems,  // the same, but RunResult::problems counts what went wrong
  sheet_problems,           // the sheet check found problems and the run stopped before nuke
  connect_failed,           // "An error occurred: ..."
  no_data,                  // the sheet page is empty
  sheet_http_error,         // the sheet service answered with an HTTP error
  cancelled,                // the operator stopped the run
  failed,                   // any other failure; nothing more was sent to the device
};

// One problem of a run or of its check before clearing, for reports.
struct ListedProblem {
  // "refused", "not_accepted", "index_error", "save_not_confirmed" (the run), or a kind of the
  // check's (run/sheet_check.h).
  std::string kind;
  std::string command;  // as the sheet has it; empty where no command is concerned
  std::vector<ValueSource> sources;
  std::string reason = {};  // refused: why, in words (refusal_reason of core/command_refusal.h)
  std::string answer = {};  // not_accepted: the router's (or the model's) answer as it came
  // not_accepted: the first of `sources` brought the value the answer refused.
  bool refused_value_first = false;
};

// What the run left the router as, whichever way it ended.
enum class RouterState {
  untouched,          // "sys atcd" was not sent
  partly_configured,  // cleared, but the last section's ROM-D save was not done
  configured,         // every section sent and saved (problems or not, dump exported or not)
};

// "untouched", "partly configured", "configured".
const char* router_state_name(RouterState state);

// The message pane's line for a run that ended with its router partly configured.
inline constexpr std::string_view kPartlyConfigured =
    "The router has been cleared and is only partly configured: run the configuration again.";

struct RunResult {
  RunOutcome outcome = RunOutcome::failed;
  std::string error;     // the failure's text; empty for a completed run
  RunProblems problems;  // what went wrong before the run ended
  // A failed run whose connection to the router went away (ConnectionLost): trying the whole
  // run again may complete it.
  bool connection_lost = false;
  // Each problem: the check's when it stopped the run, else the run's own.
  std::vector<ListedProblem> problem_list = {};
  // The check before clearing found the sheet clean as the other template version.
  bool other_template_clean = false;
  // A connect failure because the router refused the user and password (LoginRefused).
  bool login_refused = false;
  // A connect failure because the router's host key was not the one to meet (HostKeyRefused).
  bool host_key_refused = false;
  RouterState router_state = RouterState::untouched;
  // Where a dump that the operator's path could not take was kept instead; empty: none was.
  std::string kept_dump = {};
  // The run's name, "YYYYMMDD-HHMMSS-WORKSTATION-XXXXXXXX" (run/run_id.h); set by run_job.
  std::string run_id = {};
  // Where the router's dump read before clearing was kept; empty: it was not.
  std::string before_dump = {};
  // "SHA256:..." of the host key the router presented; empty: none (not connected, in-process).
  std::string host_key = {};
  // The value of the first "SerialNumber" member of the dump before clearing, depth first.
  std::optional<std::string> router_serial = {};
  // SHA-256 (hex) of the sheet's grid as read (run/sheet_digest.h); empty: no grid was read.
  std::string sheet_sha256 = {};
};

// Carries out one run. Never throws: every failure ends the run with its line in the message pane
// and its text on the console, and is told by the result.
//
// With a router model in `ports`, the sheet is checked before the router is cleared: the whole
// configuration runs against the model, and when that gives problems (see run/sheet_check.h) the
// message pane lists them and the operator is asked whether to go on; unless the answer is yes the
// run ends with RunOutcome::sheet_problems and the router has received nothing.
RunResult do_the_dance(const RunInputs& inputs, RunPorts& ports, const RunOptions& options = {});

}  // namespace cpe
