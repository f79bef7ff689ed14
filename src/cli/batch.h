// Many routers in one go: a jobs file with one run per line, carried out up to N at a time,
// each with its own state, connection and transcript, and a report of how each ended.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/router_address.h"
#include "run/run_job.h"

namespace cpe {

// Every problem found in a jobs file and the options around it; what() lists them, one a line.
class JobsFileError : public std::runtime_error {
 public:
  explicit JobsFileError(const std::string& problem)
      : JobsFileError(std::vector<std::string>{problem}) {}
  explicit JobsFileError(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// How many problems of a jobs file are named; more are counted ("and N more").
inline constexpr std::size_t kJobsFileProblemsShown = 50;

// One line of the jobs file. Columns, in order: router address, port (default 22), user
// (default root), name of the environment variable holding the password, practice (V4, V3 or the
// full name), device (AX7501, ... or the full name), sheet (document id or .csv file), page
// (default cpe-config), save path (empty: no file), privileges (true/false, yes/no, 1/0; default
// false), host key (the router's "SHA256:..." fingerprint; empty: any key). A first line whose
// first field is "router" or "router address" (any case) is a heading; empty lines and lines whose
// first field starts with "#" are skipped.
struct BatchJob {
  int line = 0;
  RunInputs inputs;  // router_password empty until resolved
  std::string password_variable;
  std::string sheet;  // the sheet column as written (inputs.sheet_address: its document id)
  std::string save_path;
  bool privileges = false;
  std::string host_key;
  std::vector<std::string> fields;  // the line as read, for the file of failed jobs
};

// The largest jobs file read: far above thousands of job lines, far below what would strain
// the machine.
inline constexpr std::size_t kMaxJobsFileBytes = std::size_t{16} << 20;

// The jobs file's text. It must be a regular file of at most kMaxJobsFileBytes (a FIFO or a
// device such as /dev/zero is refused at once, never waited for or read without end); throws
// JobsFileError.
std::string read_jobs_file(const std::string& path);

// Throws JobsFileError naming the line and the column of every bad or missing value. The password
// column names a variable whose name begins with CPE_ or ROUTER_: the file cannot have any other
// variable of the technician's environment (an API token) sent to the router it names.
std::vector<BatchJob> parse_jobs(std::string_view csv_text);

// The same, but every problem goes to `problems`, and every job comes back, those with a problem
// too, so the checks after it can name their other problems.
std::vector<BatchJob> parse_jobs(std::string_view csv_text, std::vector<std::string>& problems);

// Fills each job's password from its variable, then removes the variables from the environment
// (no program started later sees them); throws JobsFileError naming the line of every job
// whose variable is not set (before any router is touched), and then removes none.
void resolve_passwords(std::vector<BatchJob>& jobs);

// One problem for each job whose password variable is not set.
std::vector<std::string> unset_password_variables(const std::vector<BatchJob>& jobs);

// Refuses, before any router is touched, what would go wrong only after one was cleared and jobs
// that would get in each other's way: a port that is not a number from 1 to 65535, a sheet file
// that is not there or "-" (standard input serves no job) or cannot be read as a page
// (sheets/csv_sheet.h), a save path that names a folder or whose folder is missing
// (run/preflight.h); two jobs for the same router and port (they would configure it at the same
// time), also when they write it differently: their addresses (ssh/router_address.h, names by
// `lookup` within `timeout_s`; without one, or for a name it cannot find, the text itself) meet;
// two jobs with the same save path. Throws JobsFileError naming the line(s) and the column of
// every one.
void check_jobs(const std::vector<BatchJob>& jobs, const AddressLookup& lookup = {},
                double timeout_s = 10);

// The same, every problem going to `problems`.
void check_jobs(const std::vector<BatchJob>& jobs, std::vector<std::string>& problems,
                const AddressLookup& lookup = {}, double timeout_s = 10);

// True when the two paths name the same file: absolute, with "." and ".." and links resolved as
// far as they exist.
bool same_file(const std::string& a, const std::string& b);

// One attempt of a job that was followed by another.
struct JobAttempt {
  RunOutcome outcome = RunOutcome::failed;
  std::string error;
  double seconds = 0;
  std::string transcript;  // empty when none was written
};

struct BatchResult {
  BatchJob job;
  JobReport report;        // the last attempt's
  bool started = true;     // false: the batch was stopped before the job's turn; it never connected
  std::string started_at;  // UTC "YYYY-MM-DDTHH:MM:SS.ffffffZ" of the first attempt
  std::vector<JobAttempt> earlier_attempts;  // oldest first
  double waited_s = 0;                       // the waits between attempts
  // Attempts made, the last included; 0 for a job that was not started.
  int attempts() const { return started ? static_cast<int>(earlier_attempts.size()) + 1 : 0; }
  // The job's whole time, from the start of its first attempt to the end of its last.
  double seconds() const {
    double total = report.seconds + waited_s;
    for (const JobAttempt& a : earlier_attempts) total += a.seconds;
    return total;
  }
};

// Runs every job, at most `parallel` at a time, in file order of start; `run_one` is called on
// worker threads and must be safe to call concurrently. Results come back in file order.
std::vector<BatchResult> run_jobs(const std::vector<BatchJob>& jobs, int parallel,
                                  const std::function<BatchResult(const BatchJob&)>& run_one);

// run_jobs for one attempt per job.
std::vector<BatchResult> run_batch(const std::vector<BatchJob>& jobs, int parallel,
                                   const std::function<JobReport(const BatchJob&)>& run_one);

// True for a run that may complete when tried again from the start: the connection could not be
// made (but for a refused login: the same password again would only count against the
// account), or it was lost during the run. (Every run begins by clearing the router, so a repeat
// never builds on a half-configured one.)
bool worth_retrying(const RunResult& result);

// The wait before repeat number `retry` (1 for the first): `base_s` doubled for each repeat
// before it, times a factor from 0.5 to 1.5 taken from `jitter` (0 to 1), so jobs that failed
// together do not all come back at the same moment.
double retry_delay_s(int retry, double base_s, double jitter);

struct RetryPolicy {
  int retries = 2;          // repeats after the first attempt
  double base_delay_s = 2;  // before the first repeat
};

// What run_with_retries needs of the world.
struct RetryHooks {
  // Waits up to `seconds`; true when the operator asked to stop meanwhile.
  std::function<bool(double seconds)> wait_or_stop;
  // A number from 0 to 1, anew for each repeat.
  std::function<double()> jitter;
  // Told before each repeat: the attempt about to be made, the wait before it, and the failure.
  std::function<void(int attempt, double delay_s, const JobReport& failed)> on_retry = {};
};

// Runs `attempt(n)` (n = 1, 2, ...) until one ends in a way not worth retrying or
// `policy.retries` repeats were made. A stop during a wait ends the job as stopped, the failed
// attempt kept among the earlier ones.
BatchResult run_with_retries(const BatchJob& job, const RetryPolicy& policy,
                             const std::function<JobReport(int attempt)>& attempt,
                             const RetryHooks& hooks);

// "not started" for a job the batch never started, "login refused" for a job whose router refused
// the user and password, else outcome_name of its last attempt.
std::string job_outcome_name(const BatchResult& result);

// The exit status `run` would give for the job's end: 6 for a job not started.
int job_exit_status(const BatchResult& result);

// True for the outcomes of a run that went through every section and the dump export.
bool ran_to_its_end(RunOutcome outcome);

// 6 when the batch was stopped (a job stopped or not started), else 1 when a job failed in any
// other way, else 8 when a job stopped at the sheet check, else 7 when a job completed with
// problems, else 0.
int batch_exit_status(const std::vector<BatchResult>& results);

// A table of line, router, outcome, seconds and file, one row per job (with the error of a job
// that did not complete, the problems by kind under a run that had any, and the attempts when
// there were more than one), and a closing count.
void print_summary(const std::vector<BatchResult>& results, std::ostream& out);

// The batch as a whole, for the report.
struct BatchRun {
  std::string started_at;  // UTC, as BatchResult::started_at
  double seconds = 0;
  int exit_status = 0;
};

// The JSON report: the batch's start, seconds and exit status; per job its line, router, port (a
// number), user, practice, device, sheet, page, outcome, exit status, error, router state
// (untouched, partly configured, configured), problems by kind (refused, not_accepted,
// saves_not_confirmed, index_errors, total), the problem list (per problem its kind, command and
// sources: the check's when it stopped the job, else the run's), whether the sheet reads cleanly
// as the other template version (other_template_clean), attempts (with the earlier ones'
// outcome, error, seconds and transcript), start time, seconds (the whole job: its attempts and
// the waits between them), the last attempt's seconds, saved file and transcript; and the
// totals: jobs, completed, with problems, did not complete, not started, by outcome, problems by
// kind, attempts.
std::string batch_report_json(const std::vector<BatchResult>& results, const BatchRun& run = {});

// The form of the two reports, at the head of each as "report_format": a reader that knows
// another form can tell before it reads on.
inline constexpr int kReportFormat = 2;

// The JSON report of a single `run`: "report_format", then what a job of the batch report holds
// but its line, with `exit_status` the run's own; for 2 (input refused before the run started)
// the outcome is "bad input".
std::string run_report_json(const BatchResult& result, int exit_status);

// The jobs that did not complete, in the jobs-file format: a heading, then each job's line as it
// was read, under a comment naming its line in `jobs_file`, how it ended and the router's state.
std::string failed_jobs_csv(const std::vector<BatchResult>& results, const std::string& jobs_file);

}  // namespace cpe
