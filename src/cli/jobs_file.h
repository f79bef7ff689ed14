// The jobs file of a batch: one run per line, read, checked as a whole before any router is
// touched, and given the passwords its lines name.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/problem_list.h"
#include "core/router_address.h"
#include "files/output_path.h"
#include "run/job_result.h"
#include "run/run_job.h"

namespace cpe {

// Every problem found in a jobs file and the options around it; what() lists them, one a line
// (those not kept counted: "and N more").
class JobsFileError : public std::runtime_error {
 public:
  explicit JobsFileError(const std::string& problem)
      : JobsFileError(std::vector<std::string>{problem}) {}
  explicit JobsFileError(std::vector<std::string> problems);
  explicit JobsFileError(const ProblemList& problems);
  // The problems kept; count() tells how many there were.
  const std::vector<std::string>& problems() const { return problems_; }
  std::size_t count() const { return count_; }

 private:
  std::vector<std::string> problems_;
  std::size_t count_ = 0;
};

// The jobs file's columns, in order, as the file's heading and its problems name them.
inline constexpr std::array<const char*, 11> kJobsFileColumns = {
    "router address", "port", "user",      "password variable", "practice", "device",
    "sheet",          "page", "save path", "privileges",        "host key"};

// How many problems of a jobs file are named; more are counted ("and N more").
inline constexpr std::size_t kJobsFileProblemsShown = 50;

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

// Fills each job's password from its variable, then removes the variables from the environment
// (no program started later sees them); throws JobsFileError naming the line of every job
// whose variable is not set (before any router is touched), and then removes none.
void resolve_passwords(std::vector<BatchJob>& jobs);

// One problem for each job whose password variable is not set.
std::vector<std::string> unset_password_variables(const std::vector<BatchJob>& jobs);

// The problem of the job's password variable ("jobs file line N: " and why), or nullopt: a
// variable that is not set, or that is empty unless `allow_empty` (a login without a password
// would be refused and counted against the account).
std::optional<std::string> job_password_problem(const BatchJob& job, bool allow_empty);

// Refuses, before any router is touched, what would go wrong only after one was cleared and jobs
// that would get in each other's way: a port that is not a number from 1 to 65535, a sheet file
// that is not there or "-" (standard input serves no job) or cannot be read as a page
// (sheets/csv_sheet.h), a save path that cannot take a dump (files/output_path.h) or names any
// job's sheet or an earlier job's save path ("PATH is also the sheet of jobs file line N; choose
// another file"); two jobs for the same router and port (they would configure it at the same
// time), also when they write it differently: their addresses (ssh/router_address.h) meet. Names
// are looked up by `lookup`, all together within `timeout_s` (cli/name_lookups.h); a name it does
// not find by then is a problem of its line. Without a lookup a name stands for its text. Throws
// JobsFileError naming the line(s) and the column of every one.
void check_jobs(const std::vector<BatchJob>& jobs, const AddressLookup& lookup = {},
                double timeout_s = 10);

// What checked_jobs checks besides the file's own rules.
struct JobsFileChecks {
  AddressLookup lookup;   // empty: a name stands for its text
  double timeout_s = 10;  // the one deadline of all the look-ups (0: no limit)
  // The caller's own checks of each job (its password variable, its outputs), after the file's.
  std::function<void(const BatchJob&, ProblemList&)> each_job;
  // The guard of the save paths: it knows the batch's other files, holds its FIFOs open and keeps
  // the save paths for the outputs checked after them. Empty: a guard of the jobs' sheets alone.
  OutputPaths* outputs = nullptr;
};

// Reads the jobs of `csv_text` and checks them as parse_jobs and check_jobs do, and with
// `checks.each_job`, every problem going to `problems` in the order of the lines. Gives the jobs
// when there is no problem, else none: a refused file's jobs are not kept, so that a file with
// a problem on every line is checked in the memory of a few lines (the text is read twice: once
// for the names to look up, once for the jobs).
std::vector<BatchJob> checked_jobs(std::string_view csv_text, ProblemList& problems,
                                   const JobsFileChecks& checks);

}  // namespace cpe
