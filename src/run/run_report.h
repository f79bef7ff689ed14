// A run's report as a script reads it: the job form that `cpe-configure run --report` writes
// whole and the batch report writes per job, and the window's runs give the history. Every front
// end that reports a run makes it here, so the forms never drift apart.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "run/configuration_run.h"
#include "run/job_result.h"
#include "run/run_problems.h"

namespace cpe {

// True for the outcomes of a run that went through every section and the dump export.
bool ran_to_its_end(RunOutcome outcome);

// Started, and ran to its end.
bool job_ran_to_its_end(const BatchResult& result);

// "not started" for a job the batch never started, "checked" for a clean sheet of a check only,
// "login refused" for a job whose router refused the user and password, else outcome_name of its
// last attempt.
std::string job_outcome_name(const BatchResult& result);

// The exit status `run` would give for the job's end: 6 for a job not started.
int job_exit_status(const BatchResult& result);

// A text, or null for an empty one.
nlohmann::ordered_json json_text_or_null(const std::string& text);

// Seconds to the millisecond.
double rounded_seconds(double seconds);

// The problems by kind: refused, not_accepted, saves_not_confirmed, index_errors, sheet_check and
// their total.
nlohmann::ordered_json problems_json(const RunProblems& problems);

// One job of the batch report: its line, router, port (a number), user, practice, device, sheet,
// page, outcome, exit status, error, router state (untouched, partly configured, configured),
// problems by kind, the problem list (per problem its kind, command and sources: the check's when
// it stopped the job, else the run's; a refused one its reason, one not accepted its answer's
// first line and its culprit cell), whether the sheet reads cleanly as the other template
// version (other_template_clean), attempts (with the earlier ones' outcome, error, seconds and
// transcript), retry ("not started" when a hang-up kept the next attempt from starting, else
// null), host_key_changed (an attempt after the router was cleared met another key than the
// first attempt), start time, seconds (the whole job: its attempts and the waits between them),
// the last attempt's seconds, saved file and transcript, the RUN-ID (run_id; the attempts of a
// job share it) and where the router's dump before clearing was kept (before_dump).
nlohmann::ordered_json job_report_json(const BatchResult& result);

// The JSON report of a single run: "report_format", then what a job of the batch report holds
// but its line, with `exit_status` the run's own; for 2 (input refused before the run started)
// the outcome is "bad input".
std::string run_report_json(const BatchResult& result, int exit_status);

}  // namespace cpe
