// Many routers in one go: a jobs file with one run per line, carried out up to N at a time,
// each with its own state, connection and transcript, and a report of how each ended.
#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_job.h"

namespace cpe {

class JobsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One line of the jobs file. Columns, in order: router address, port (default 22), user
// (default root), name of the environment variable holding the password, practice (V4, V3 or the
// full name), device (AX7501, ... or the full name), sheet (document id or .csv file), page
// (default cpe-config), save path (empty: no file), privileges (true/false, yes/no, 1/0; default
// false), host key (the router's "SHA256:..." fingerprint; empty: any key). A first line whose
// first field is "router" is a heading; empty lines and lines whose first field starts with "#" are
// skipped.
struct BatchJob {
  int line = 0;
  RunInputs inputs;  // router_password empty until resolved
  std::string password_variable;
  std::string save_path;
  bool privileges = false;
  std::string host_key;
};

// Throws JobsFileError naming the line and the column for a bad or missing value.
std::vector<BatchJob> parse_jobs(std::string_view csv_text);

// Fills each job's password from its variable, then removes the variables from the environment
// (no program started later sees them); throws JobsFileError naming the line of the first job
// whose variable is not set (before any router is touched), and then removes none.
void resolve_passwords(std::vector<BatchJob>& jobs);

struct BatchResult {
  BatchJob job;
  JobReport report;
};

// Runs every job, at most `parallel` at a time, in file order of start; `run_one` is called on
// worker threads and must be safe to call concurrently. Results come back in file order.
std::vector<BatchResult> run_batch(const std::vector<BatchJob>& jobs, int parallel,
                                   const std::function<JobReport(const BatchJob&)>& run_one);

// True for the outcomes of a run that went through every section and the dump export.
bool ran_to_its_end(RunOutcome outcome);

// 1 when a job failed in any other way, else 8 when a job stopped at the sheet check, else 7
// when a job completed with problems, else 0.
int batch_exit_status(const std::vector<BatchResult>& results);

// A table of line, router, outcome, seconds and file, one row per job (with the problems by kind
// under a run that had any), and a closing count.
void print_summary(const std::vector<BatchResult>& results, std::ostream& out);

// The JSON report: one object per job with line, router, port, outcome, error, problems by kind
// (refused, not_accepted, saves_not_confirmed, index_errors, total), seconds, file and transcript.
std::string batch_report_json(const std::vector<BatchResult>& results);

}  // namespace cpe
