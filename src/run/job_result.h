// A run as a job: its inputs as the jobs file (or the options of `cpe-configure run`, or the
// window) gave them, and how it ended over all its attempts. The reports are made of these
// (run/run_report.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/configuration_run.h"
#include "run/run_job.h"

namespace cpe {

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
  // The template version and device as typed, for the report of a command line refused before
  // they named a known one (inputs.target then holds no choice of the technician's).
  std::optional<std::string> practice_as_typed;
  std::optional<std::string> device_as_typed;
};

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
  // A hang-up (or the loss of the batch's output) kept the job's next attempt from starting: no
  // attempt had cleared its router. The job ends with its last attempt's outcome.
  bool retry_not_started = false;
  // The host key the job's first attempt met; and, when an attempt after the router had been
  // cleared met another one (and took it), the last such key.
  std::string host_key;
  bool host_key_changed = false;
  std::string new_host_key;
  // Only the job's sheet was checked (batch --check): nothing connected; a clean sheet's outcome
  // is "checked".
  bool check_only = false;
  // Attempts made, the last included; 0 for a job that was not started.
  int attempts() const { return started ? static_cast<int>(earlier_attempts.size()) + 1 : 0; }
  // The job's whole time, from the start of its first attempt to the end of its last.
  double seconds() const {
    double total = report.seconds + waited_s;
    for (const JobAttempt& a : earlier_attempts) total += a.seconds;
    return total;
  }
};

}  // namespace cpe
