#include "cli/batch_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli/batch_report.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;

std::vector<BatchJob> numbered_jobs(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += "10.0.0." + std::to_string(i) + ",22,root,CPE_PW,V4,AX7501,s,,out" + std::to_string(i) +
            ".json,\n";
  }
  return parse_jobs(text);
}

TEST(RunBatch, RunsAtMostNAtATimeAndKeepsFileOrder) {
  const auto jobs = numbered_jobs(7);
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  const auto results = run_batch(jobs, 3, [&](const BatchJob& job) {
    const int now = ++running;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --running;
    JobReport report;
    report.result.outcome = job.line == 4 ? RunOutcome::connect_failed : RunOutcome::completed;
    report.result.error = job.line == 4 ? "Connection refused" : "";
    return report;
  });
  EXPECT_LE(most.load(), 3);
  EXPECT_GE(most.load(), 2) << "jobs did run side by side";
  ASSERT_EQ(results.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(results[i].job.line, i + 1);

  std::ostringstream summary;
  print_summary(results, summary);
  EXPECT_THAT(summary.str(), HasSubstr("connect failed"));
  EXPECT_THAT(summary.str(), HasSubstr("Connection refused"));
  EXPECT_THAT(summary.str(), HasSubstr("6 of 7 runs completed"));

  const auto report = nlohmann::json::parse(batch_report_json(results));
  ASSERT_EQ(report["jobs"].size(), 7u);
  EXPECT_EQ(report["jobs"][3]["outcome"], "connect failed");
  EXPECT_EQ(report["jobs"][3]["error"], "Connection refused");
  EXPECT_TRUE(report["jobs"][3]["file"].is_null()) << "a failed job wrote no file";
  EXPECT_EQ(report["jobs"][0]["file"], "out1.json");
  EXPECT_EQ(report["jobs"][0]["router"], "10.0.0.1");
}
TEST(WorthRetrying, ConnectFailuresAndLostConnectionsOnly) {
  struct Case {
    RunOutcome outcome;
    bool lost;
    bool retry;
  };
  for (const Case& c :
       {Case{RunOutcome::connect_failed, false, true}, Case{RunOutcome::failed, true, true},
        Case{RunOutcome::failed, false, false}, Case{RunOutcome::cancelled, false, false},
        Case{RunOutcome::completed, false, false},
        Case{RunOutcome::completed_with_problems, false, false},
        Case{RunOutcome::sheet_problems, false, false}, Case{RunOutcome::no_data, false, false},
        Case{RunOutcome::sheet_http_error, false, false}}) {
    RunResult result;
    result.outcome = c.outcome;
    result.connection_lost = c.lost;
    EXPECT_EQ(worth_retrying(result), c.retry) << outcome_name(c.outcome) << " lost " << c.lost;
  }
  // A refused login would only count another failure against the account.
  RunResult refused;
  refused.outcome = RunOutcome::connect_failed;
  refused.login_refused = true;
  EXPECT_FALSE(worth_retrying(refused));
  BatchResult job;
  job.report.result = refused;
  EXPECT_EQ(job_outcome_name(job), "login refused");
  EXPECT_EQ(job_exit_status(job), 3);
  // Another host key than the pinned one, or than the job's first attempt met, would be met
  // again.
  RunResult key;
  key.outcome = RunOutcome::connect_failed;
  key.host_key_refused = true;
  EXPECT_FALSE(worth_retrying(key));
  job.report.result = key;
  EXPECT_EQ(job_outcome_name(job), "connect failed");
  EXPECT_EQ(job_exit_status(job), 3);
}

TEST(RetryDelay, DoublesWithEachRepeatWithinHalfAndOneAndAHalf) {
  EXPECT_DOUBLE_EQ(retry_delay_s(1, 2, 0.5), 2);
  EXPECT_DOUBLE_EQ(retry_delay_s(2, 2, 0.5), 4);
  EXPECT_DOUBLE_EQ(retry_delay_s(3, 2, 0.5), 8);
  EXPECT_DOUBLE_EQ(retry_delay_s(1, 2, 0), 1);
  EXPECT_DOUBLE_EQ(retry_delay_s(1, 2, 1), 3);
  EXPECT_DOUBLE_EQ(retry_delay_s(2, 0, 0.7), 0) << "no pacing, no wait";
}

JobReport ended(RunOutcome outcome, const std::string& error = "", bool lost = false) {
  JobReport report;
  report.result.outcome = outcome;
  report.result.error = error;
  report.result.connection_lost = lost;
  report.transcript = "t-" + error;
  return report;
}

TEST(RunWithRetries, RepeatsWhatMayCompleteAndRecordsEveryAttempt) {
  const BatchJob job = parse_jobs("10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").at(0);
  struct Case {
    std::string name;
    std::vector<JobReport> attempts;  // what each attempt gives, in turn
    int retries;
    int made;
    RunOutcome outcome;
  };
  const std::vector<Case> table = {
      {"dropped once",
       {ended(RunOutcome::failed, "lost", true), ended(RunOutcome::completed)},
       2,
       2,
       RunOutcome::completed},
      {"login refused every time",
       {ended(RunOutcome::connect_failed, "refused"), ended(RunOutcome::connect_failed, "refused"),
        ended(RunOutcome::connect_failed, "refused")},
       2,
       3,
       RunOutcome::connect_failed},
      {"no retries asked for",
       {ended(RunOutcome::connect_failed, "refused")},
       0,
       1,
       RunOutcome::connect_failed},
      {"a failure a repeat would not mend",
       {ended(RunOutcome::failed, "timeout")},
       2,
       1,
       RunOutcome::failed},
      {"completed at once", {ended(RunOutcome::completed)}, 2, 1, RunOutcome::completed},
  };
  for (const Case& c : table) {
    std::deque<JobReport> answers(c.attempts.begin(), c.attempts.end());
    std::vector<double> waits;
    std::vector<int> announced;
    RetryHooks hooks;
    hooks.wait_or_stop = [&](double s, bool) {
      waits.push_back(s);
      return false;
    };
    hooks.jitter = [] { return 0.5; };
    hooks.on_retry = [&](int next, double, const JobReport&) { announced.push_back(next); };
    int calls = 0;
    const BatchResult result = run_with_retries(
        job, {c.retries, 2},
        [&](int n) {
          EXPECT_EQ(n, ++calls) << c.name;
          JobReport next = answers.front();
          answers.pop_front();
          return next;
        },
        hooks);
    EXPECT_EQ(calls, c.made) << c.name;
    EXPECT_EQ(result.attempts(), c.made) << c.name;
    EXPECT_EQ(result.report.result.outcome, c.outcome) << c.name;
    ASSERT_EQ(result.earlier_attempts.size(), static_cast<std::size_t>(c.made - 1)) << c.name;
    for (int i = 0; i + 1 < c.made; ++i) {
      EXPECT_EQ(result.earlier_attempts[i].error, c.attempts[i].result.error) << c.name;
      EXPECT_EQ(result.earlier_attempts[i].transcript, c.attempts[i].transcript) << c.name;
      EXPECT_DOUBLE_EQ(waits.at(i), 2.0 * (1 << i)) << c.name;
      EXPECT_EQ(announced.at(i), i + 2) << c.name;
    }
    EXPECT_FALSE(result.started_at.empty());
  }
}

TEST(RunWithRetries, AStopDuringTheWaitEndsTheJobStopped) {
  const BatchJob job = parse_jobs("10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").at(0);
  RetryHooks hooks;
  hooks.wait_or_stop = [](double, bool) { return true; };
  int calls = 0;
  const BatchResult result = run_with_retries(
      job, {2, 2},
      [&](int) {
        ++calls;
        return ended(RunOutcome::connect_failed, "refused");
      },
      hooks);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result.report.result.outcome, RunOutcome::cancelled);
  EXPECT_THAT(result.report.result.error, HasSubstr("before attempt 2"));
  ASSERT_EQ(result.earlier_attempts.size(), 1u);
  EXPECT_EQ(result.earlier_attempts[0].outcome, RunOutcome::connect_failed);
}

JobReport cleared_then_lost() {
  JobReport report = ended(RunOutcome::failed, "lost", true);
  report.result.router_state = RouterState::partly_configured;
  return report;
}

// After a hang-up no new attempt starts on a router no attempt has cleared; one that has been
// cleared is tried again, so that it is configured to its end.
TEST(RunWithRetries, AHangUpStartsNoNewAttemptOnAnUntouchedRouter) {
  const BatchJob job = parse_jobs("10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").at(0);
  // When the hang-up comes: before the first attempt has ended (-1), during wait N, or never (0).
  struct Case {
    std::string name;
    std::vector<JobReport> attempts;
    int hang_up;
    int made;
    RunOutcome outcome;
    bool not_started;
    std::vector<bool> waits_until_hang_up;  // what each wait was told
  };
  const std::vector<Case> table = {
      {"no hang-up",
       {ended(RunOutcome::connect_failed, "refused"), ended(RunOutcome::completed)},
       0,
       2,
       RunOutcome::completed,
       false,
       {true}},
      {"a hang-up during the wait, then a router that answers",
       {ended(RunOutcome::connect_failed, "refused"), ended(RunOutcome::completed)},
       1,
       1,
       RunOutcome::connect_failed,
       true,
       {true}},
      {"a hang-up before the first attempt ended",
       {ended(RunOutcome::connect_failed, "refused"), ended(RunOutcome::completed)},
       -1,
       1,
       RunOutcome::connect_failed,
       true,
       {}},
      {"cleared, then a hang-up during the wait",
       {cleared_then_lost(), ended(RunOutcome::completed)},
       1,
       2,
       RunOutcome::completed,
       false,
       {false}},
      {"cleared by the second attempt, then a hang-up",
       {ended(RunOutcome::connect_failed, "refused"), cleared_then_lost(),
        ended(RunOutcome::connect_failed, "refused"), ended(RunOutcome::completed)},
       2,
       4,
       RunOutcome::completed,
       false,
       {true, false, false}},
  };
  for (const Case& c : table) {
    std::deque<JobReport> answers(c.attempts.begin(), c.attempts.end());
    bool hung_up = c.hang_up < 0;
    std::vector<bool> waits;
    int announced = 0;
    RetryHooks hooks;
    hooks.hung_up = [&] { return hung_up; };
    hooks.wait_or_stop = [&](double, bool until_hang_up) {
      waits.push_back(until_hang_up);
      if (static_cast<int>(waits.size()) == c.hang_up) hung_up = true;
      return false;
    };
    hooks.jitter = [] { return 0.5; };
    hooks.on_retry = [&](int, double, const JobReport&) { ++announced; };
    int calls = 0;
    const BatchResult result = run_with_retries(
        job, {3, 2},
        [&](int) {
          ++calls;
          JobReport next = answers.front();
          answers.pop_front();
          return next;
        },
        hooks);
    EXPECT_EQ(calls, c.made) << c.name;
    EXPECT_EQ(result.attempts(), c.made) << c.name;
    EXPECT_EQ(result.report.result.outcome, c.outcome) << c.name;
    EXPECT_EQ(result.retry_not_started, c.not_started) << c.name;
    EXPECT_EQ(result.earlier_attempts.size(), static_cast<std::size_t>(c.made - 1)) << c.name;
    EXPECT_EQ(waits, c.waits_until_hang_up) << c.name;
    EXPECT_EQ(announced, static_cast<int>(c.waits_until_hang_up.size())) << c.name;
    if (c.not_started) {
      EXPECT_EQ(result.report.result.error, "refused") << c.name << ": the last attempt's";
    }
  }
}

TEST(RunWithRetries, TheJobsSecondsAreItsAttemptsAndTheWaitsBetween) {
  const BatchJob job = parse_jobs("10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").at(0);
  RetryHooks hooks;
  hooks.wait_or_stop = [](double, bool) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return false;
  };
  std::deque<JobReport> answers = {ended(RunOutcome::connect_failed, "refused"),
                                   ended(RunOutcome::completed)};
  answers[0].seconds = 3;
  answers[1].seconds = 4;
  const BatchResult result = run_with_retries(
      job, {2, 0},
      [&](int) {
        JobReport next = answers.front();
        answers.pop_front();
        return next;
      },
      hooks);
  ASSERT_EQ(result.attempts(), 2);
  EXPECT_EQ(result.earlier_attempts[0].seconds, 3);
  EXPECT_EQ(result.report.seconds, 4);
  EXPECT_GE(result.waited_s, 0.05);
  EXPECT_DOUBLE_EQ(result.seconds(), 7 + result.waited_s);
}

}  // namespace
}  // namespace cpe
