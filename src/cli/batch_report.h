// How a batch ended: each job's outcome and exit status, the totals, and the three forms the
// technician gets them in (the summary table, the JSON report, the jobs file of failed jobs).
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_pool.h"
#include "run/report_format.h"
#include "run/run_problems.h"
#include "run/run_report.h"
#include "run/sheet_check_job.h"

namespace cpe {

// 6 when the batch was stopped (a job stopped or not started), else 1 when a job failed in any
// other way, else 8 when a job stopped at the sheet check, else 7 when a job completed with
// problems, else 0.
int batch_exit_status(const std::vector<BatchResult>& results);

// What the summary's closing count and the report's totals are counted from, so the two never
// disagree.
struct BatchTotals {
  int jobs = 0;
  int completed = 0;      // ran to their end, with problems or without
  int with_problems = 0;  // of the completed
  int not_started = 0;
  int attempts = 0;
  RunProblems problems;                   // of every job's last attempt
  std::map<std::string, int> by_outcome;  // job_outcome_name -> jobs

  int not_completed() const { return jobs - completed; }
};

BatchTotals batch_totals(const std::vector<BatchResult>& results);

// What the summary says under a job whose next attempt a hang-up kept from starting.
inline constexpr std::string_view kRetryNotStarted =
    "retry: not started (the terminal hung up or the output went away; the router is untouched)";

// A table of line, address, outcome, router (its state), seconds and file, one row per job (with
// the error of a job that did not complete, the problems by kind under a run that had any, the
// attempts when there were more than one, a retry a hang-up kept from starting, and a host key
// that changed after the router was cleared), and a closing count; then, when routers were left
// partly configured, how many and where the jobs to run again are (`failed_jobs`, the
// --failed-jobs file; empty: none is written).
void print_summary(const std::vector<BatchResult>& results, std::ostream& out,
                   const std::string& failed_jobs = {});

// Makes `result` the report of a check of its job's sheet alone (batch --check, run --check):
// the check's outcome ("checked" for a clean sheet), its problems counted as sheet_check and
// listed, nothing connected.
void take_check(BatchResult& result, const SheetCheckJob& job);

// The jobs that left their router partly configured.
int partly_configured_count(const std::vector<BatchResult>& results);

// The batch as a whole, for the report.
struct BatchRun {
  std::string started_at;  // UTC, as BatchResult::started_at
  double seconds = 0;
  int exit_status = 0;
  // The problems of a batch refused before any router was touched (the jobs file's, the
  // options'): the report's outcome is then "bad input" and its problem_list holds them.
  std::vector<std::string> refused = {};
};

// The JSON report: the batch's start, seconds and exit status; per job its line, router, port (a
// number), user, practice, device, sheet, page, outcome, exit status, error, router state
// (untouched, partly configured, configured), problems by kind (refused, not_accepted,
// saves_not_confirmed, index_errors, total), the problem list (per problem its kind, command and
// sources: the check's when it stopped the job, else the run's), whether the sheet reads cleanly
// as the other template version (other_template_clean), attempts (with the earlier ones'
// outcome, error, seconds and transcript), retry ("not started" when a hang-up kept the next
// attempt from starting, else null), host_key_changed (an attempt after the router was cleared
// met another key than the first attempt), start time, seconds (the whole job: its attempts and
// the waits between them), the last attempt's seconds, saved file and transcript, the RUN-ID
// (run_id; the attempts of a job share it) and where the router's dump before clearing was kept
// (before_dump); and the
// totals: jobs, completed, with problems, did not complete, not started, by outcome, problems by
// kind, attempts. A refused batch (run.refused) has no jobs, the outcome "bad input" and a
// problem_list of kind "bad_input" entries with their text.
std::string batch_report_json(const std::vector<BatchResult>& results, const BatchRun& run = {});

// The jobs that did not complete, in the jobs-file format: a heading, then each job's line as it
// was read, under a comment naming its line in `jobs_file`, how it ended and the router's state.
std::string failed_jobs_csv(const std::vector<BatchResult>& results, const std::string& jobs_file);

}  // namespace cpe
