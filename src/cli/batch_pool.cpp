#include "cli/batch_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "wiring/utc_stamp.h"

namespace cpe {
namespace {

std::string now_utc() { return utc_stamp(std::chrono::system_clock::now()); }

}  // namespace

std::vector<BatchResult> run_jobs(const std::vector<BatchJob>& jobs, int parallel,
                                  const std::function<BatchResult(const BatchJob&)>& run_one) {
  std::vector<BatchResult> results(jobs.size());
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) results[i] = run_one(jobs[i]);
  };
  const std::size_t threads =
      std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(std::max(parallel, 1)));
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return results;
}

std::vector<BatchResult> run_batch(const std::vector<BatchJob>& jobs, int parallel,
                                   const std::function<JobReport(const BatchJob&)>& run_one) {
  return run_jobs(jobs, parallel, [&run_one](const BatchJob& job) {
    BatchResult result;
    result.job = job;
    result.started_at = now_utc();
    result.report = run_one(job);
    return result;
  });
}

bool worth_retrying(const RunResult& result) {
  if (result.login_refused || result.host_key_refused) return false;
  return result.outcome == RunOutcome::connect_failed ||
         (result.outcome == RunOutcome::failed && result.connection_lost);
}

double retry_delay_s(int retry, double base_s, double jitter) {
  const double factor = 0.5 + std::clamp(jitter, 0.0, 1.0);
  return base_s * std::ldexp(1.0, std::max(retry, 1) - 1) * factor;
}

BatchResult run_with_retries(const BatchJob& job, const RetryPolicy& policy,
                             const std::function<JobReport(int attempt)>& attempt,
                             const RetryHooks& hooks) {
  BatchResult result;
  result.job = job;
  result.started_at = now_utc();
  bool cleared = false;  // an attempt has sent, or may have sent, "sys atcd"
  const auto hung_up = [&hooks] { return hooks.hung_up && hooks.hung_up(); };
  for (int n = 1;; ++n) {
    result.report = attempt(n);
    cleared = cleared || result.report.result.router_state != RouterState::untouched;
    if (n > policy.retries || !worth_retrying(result.report.result)) return result;
    if (!cleared && hung_up()) {
      result.retry_not_started = true;
      return result;
    }
    const double delay = retry_delay_s(n, policy.base_delay_s, hooks.jitter ? hooks.jitter() : 0.5);
    if (hooks.on_retry) hooks.on_retry(n + 1, delay, result.report);
    const auto wait_started = std::chrono::steady_clock::now();
    const bool stopped = hooks.wait_or_stop && hooks.wait_or_stop(delay, !cleared);
    result.waited_s +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wait_started).count();
    if (!stopped && !cleared && hung_up()) {
      result.retry_not_started = true;
      return result;
    }
    const JobReport& failed = result.report;
    result.earlier_attempts.push_back(
        {failed.result.outcome, failed.result.error, failed.seconds, failed.transcript});
    if (stopped) {
      result.report = JobReport{};
      result.report.result.outcome = RunOutcome::cancelled;
      result.report.result.error =
          "the run was stopped by the operator before attempt " + std::to_string(n + 1);
      return result;
    }
  }
}

}  // namespace cpe
