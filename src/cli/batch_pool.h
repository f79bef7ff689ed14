// The pool that carries out a batch's jobs, up to N at a time, and the repeats of a job whose
// connection could not be made or was lost.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/jobs_file.h"
#include "run/job_result.h"
#include "run/run_job.h"

namespace cpe {

// Runs every job, at most `parallel` at a time, in file order of start; `run_one` is called on
// worker threads and must be safe to call concurrently. Results come back in file order.
std::vector<BatchResult> run_jobs(const std::vector<BatchJob>& jobs, int parallel,
                                  const std::function<BatchResult(const BatchJob&)>& run_one);

// run_jobs for one attempt per job.
std::vector<BatchResult> run_batch(const std::vector<BatchJob>& jobs, int parallel,
                                   const std::function<JobReport(const BatchJob&)>& run_one);

// True for a run that may complete when tried again from the start: the connection could not be
// made (but for a refused login: the same password again would only count against the
// account; nor for a host key that was not the one to meet: a repeat would meet it again), or
// it was lost during the run. (Every run begins by clearing the router, so a repeat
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
  // Waits up to `seconds`; true when the operator asked to stop meanwhile. With `until_hang_up`
  // the wait also ends (false) as soon as hung_up gives true.
  std::function<bool(double seconds, bool until_hang_up)> wait_or_stop;
  // True once the terminal hung up or the batch's output went away: no new attempt starts on a
  // router that no attempt has cleared. Empty: never.
  std::function<bool()> hung_up = {};
  // A number from 0 to 1, anew for each repeat.
  std::function<double()> jitter;
  // Told before each repeat: the attempt about to be made, the wait before it, and the failure.
  std::function<void(int attempt, double delay_s, const JobReport& failed)> on_retry = {};
};

// Runs `attempt(n)` (n = 1, 2, ...) until one ends in a way not worth retrying or
// `policy.retries` repeats were made. A stop during a wait ends the job as stopped, the failed
// attempt kept among the earlier ones. After a hang-up (before or during the wait) a job whose
// router no attempt has cleared starts no new attempt: it ends with its last attempt's outcome
// and retry_not_started. A job whose router has been cleared goes on to its repeats whatever
// happened to the terminal: a cleared router is configured to its end.
BatchResult run_with_retries(const BatchJob& job, const RetryPolicy& policy,
                             const std::function<JobReport(int attempt)>& attempt,
                             const RetryHooks& hooks);

}  // namespace cpe
