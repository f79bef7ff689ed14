#include "cli/batch_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/jobs_file.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;

BatchResult result_of(const BatchJob& job, RunOutcome outcome, bool started = true) {
  BatchResult r;
  r.job = job;
  r.started = started;
  r.report.result.outcome = outcome;
  return r;
}

TEST(BatchExitStatus, StoppedThenFailedThenSheetProblemsThenProblems) {
  const BatchJob job = parse_jobs("10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").at(0);
  using O = RunOutcome;
  struct Case {
    std::vector<BatchResult> results;
    int status;
  };
  const std::vector<Case> table = {
      {{result_of(job, O::completed)}, 0},
      {{result_of(job, O::completed), result_of(job, O::completed_with_problems)}, 7},
      {{result_of(job, O::completed_with_problems), result_of(job, O::sheet_problems)}, 8},
      {{result_of(job, O::sheet_problems), result_of(job, O::connect_failed)}, 1},
      {{result_of(job, O::no_data), result_of(job, O::completed)}, 1},
      // The worst end wins whichever line it is on.
      {{result_of(job, O::sheet_problems), result_of(job, O::completed_with_problems)}, 8},
      {{result_of(job, O::connect_failed), result_of(job, O::sheet_problems)}, 1},
      {{result_of(job, O::failed), result_of(job, O::completed_with_problems)}, 1},
      {{result_of(job, O::failed), result_of(job, O::cancelled)}, 6},
      {{result_of(job, O::completed), result_of(job, O::cancelled, false)}, 6},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(batch_exit_status(table[i].results), table[i].status) << "case " << i;
  }
  EXPECT_EQ(job_exit_status(result_of(job, O::cancelled, false)), 6);
  EXPECT_EQ(job_outcome_name(result_of(job, O::cancelled, false)), "not started");
  EXPECT_EQ(job_outcome_name(result_of(job, O::cancelled)), "stopped");
}

TEST(BatchReport, EveryFieldPerJobAndTheTotals) {
  const auto jobs = parse_jobs(
      "10.0.0.1,2222,admin,CPE_PW,V4,AX7501,https://docs.google.com/spreadsheets/d/1AbC/edit,p1,"
      "a.json,\n"
      "10.0.0.2,,,CPE_PW,V3,WX5600,s.csv,,,\n"
      "10.0.0.3,,,CPE_PW,V3,WX5600,s.csv,,,\n");
  std::vector<BatchResult> results = {result_of(jobs[0], RunOutcome::completed_with_problems),
                                      result_of(jobs[1], RunOutcome::connect_failed),
                                      result_of(jobs[2], RunOutcome::cancelled, false)};
  results[0].report.result.problems.rejected = 2;
  results[0].report.result.problem_list = {
      {"not_accepted", "cfg wlan edit --Band 5GHz --MaxAssociatedDevices x", {{{{66, 4}}, "Max"}}},
      {"save_not_confirmed", "zycli save_default save romd", {}}};
  results[0].report.result.other_template_clean = true;
  results[0].report.result.router_state = RouterState::configured;
  results[0].report.seconds = 12.3456;
  results[0].started_at = "2026-12-24T10:00:00.000000Z";
  results[0].report.transcript = "transcripts/a.log";
  results[1].report.result.error = "Connection refused";
  results[1].earlier_attempts = {{RunOutcome::connect_failed, "Connection refused", 0.5, "t1"},
                                 {RunOutcome::failed, "lost", 1.5, ""}};
  results[1].report.seconds = 0.25;
  results[1].waited_s = 6;
  const auto report =
      nlohmann::json::parse(batch_report_json(results, {"2026-12-24T09:59:59.000000Z", 42.5, 6}));
  EXPECT_EQ(report["started"], "2026-12-24T09:59:59.000000Z");
  EXPECT_EQ(report["seconds"], 42.5);
  EXPECT_EQ(report["exit_status"], 6);
  const auto& a = report["jobs"][0];
  EXPECT_EQ(a["line"], 1);
  EXPECT_EQ(a["router"], "10.0.0.1");
  EXPECT_EQ(a["port"], 2222) << "a number";
  EXPECT_EQ(a["user"], "admin");
  EXPECT_EQ(a["practice"], "Best Practice V4");
  EXPECT_EQ(a["device"], "Zyxel AX 7501");
  EXPECT_EQ(a["sheet"], "https://docs.google.com/spreadsheets/d/1AbC/edit") << "as written";
  EXPECT_EQ(a["page"], "p1");
  EXPECT_EQ(a["outcome"], "completed with problems");
  EXPECT_EQ(a["exit_status"], 7);
  EXPECT_EQ(a["router_state"], "configured");
  EXPECT_EQ(report["jobs"][1]["router_state"], "untouched");
  EXPECT_EQ(report["jobs"][2]["router_state"], "untouched");
  EXPECT_EQ(a["problems"]["not_accepted"], 2);
  EXPECT_EQ(a["problems"]["total"], 2);
  ASSERT_EQ(a["problem_list"].size(), 2u);
  EXPECT_EQ(a["problem_list"][0]["kind"], "not_accepted");
  EXPECT_EQ(a["problem_list"][0]["command"], "cfg wlan edit --Band 5GHz --MaxAssociatedDevices x");
  EXPECT_EQ(a["problem_list"][0]["sources"],
            nlohmann::json::parse(R"([{"cells": ["E67"], "label": "Max"}])"));
  EXPECT_EQ(a["problem_list"][1]["kind"], "save_not_confirmed");
  EXPECT_EQ(a["other_template_clean"], true);
  EXPECT_EQ(a["attempts"], 1);
  EXPECT_TRUE(a["retry"].is_null());
  EXPECT_EQ(a["host_key_changed"], false);
  EXPECT_EQ(a["started"], "2026-12-24T10:00:00.000000Z");
  EXPECT_EQ(a["seconds"], 12.346);
  EXPECT_EQ(a["file"], "a.json");
  EXPECT_EQ(a["transcript"], "transcripts/a.log");
  const auto& b = report["jobs"][1];
  EXPECT_EQ(b["port"], 22);
  EXPECT_EQ(b["other_template_clean"], false) << "no check ran: never claimed clean";
  EXPECT_TRUE(b["problem_list"].empty());
  EXPECT_EQ(b["exit_status"], 3);
  EXPECT_EQ(b["attempts"], 3);
  // The job's whole time, as its start is its first attempt's; each attempt keeps its own.
  EXPECT_EQ(b["seconds"], 8.25);
  EXPECT_EQ(b["last_attempt_seconds"], 0.25);
  EXPECT_EQ(b["earlier_attempts"][0]["seconds"], 0.5);
  EXPECT_EQ(b["earlier_attempts"][1]["seconds"], 1.5);
  EXPECT_EQ(report["report_format"], 3);
  ASSERT_EQ(b["earlier_attempts"].size(), 2u);
  EXPECT_EQ(b["earlier_attempts"][0]["error"], "Connection refused");
  EXPECT_EQ(b["earlier_attempts"][0]["transcript"], "t1");
  EXPECT_EQ(b["earlier_attempts"][1]["outcome"], "failed");
  EXPECT_TRUE(b["earlier_attempts"][1]["transcript"].is_null());
  EXPECT_TRUE(b["file"].is_null());
  const auto& c = report["jobs"][2];
  EXPECT_EQ(c["outcome"], "not started");
  EXPECT_EQ(c["exit_status"], 6);
  EXPECT_EQ(c["attempts"], 0);
  EXPECT_TRUE(c["transcript"].is_null());
  const auto& totals = report["totals"];
  EXPECT_EQ(totals["jobs"], 3);
  EXPECT_EQ(totals["completed"], 1);
  EXPECT_EQ(totals["with_problems"], 1);
  EXPECT_EQ(totals["not_completed"], 2);
  EXPECT_EQ(totals["not_started"], 1);
  EXPECT_EQ(totals["by_outcome"]["connect failed"], 1);
  EXPECT_EQ(totals["by_outcome"]["not started"], 1);
  EXPECT_EQ(totals["problems"]["not_accepted"], 2);
  EXPECT_EQ(totals["attempts"], 4);
}

TEST(BatchTotals, TheSummaryAndTheReportCountTheSameFigures) {
  const BatchJob job = parse_jobs("10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").at(0);
  using O = RunOutcome;
  std::vector<BatchResult> results = {result_of(job, O::completed_with_problems),
                                      result_of(job, O::completed), result_of(job, O::failed),
                                      result_of(job, O::completed_with_problems),
                                      result_of(job, O::cancelled, false)};
  // Every kind with its own figure on each job, so a kind left out of the sum shows.
  results[0].report.result.problems = {.refused = 1, .rejected = 2, .index_errors = 4};
  results[2].report.result.problems = {.rejected = 10, .saves_not_confirmed = 20};
  results[3].report.result.problems = {.refused = 100, .saves_not_confirmed = 300};
  results[2].earlier_attempts = {{O::connect_failed, "refused", 1, ""}};

  const BatchTotals totals = batch_totals(results);
  EXPECT_EQ(totals.jobs, 5);
  EXPECT_EQ(totals.completed, 3);
  EXPECT_EQ(totals.with_problems, 2) << "a failed job's problems make no completed job";
  EXPECT_EQ(totals.not_completed(), 2);
  EXPECT_EQ(totals.not_started, 1);
  EXPECT_EQ(totals.attempts, 5);
  EXPECT_EQ(
      totals.problems,
      (RunProblems{.refused = 101, .rejected = 12, .saves_not_confirmed = 320, .index_errors = 4}));
  EXPECT_EQ(
      totals.by_outcome,
      (std::map<std::string, int>{
          {"completed", 1}, {"completed with problems", 2}, {"failed", 1}, {"not started", 1}}));

  std::ostringstream summary;
  print_summary(results, summary);
  EXPECT_THAT(
      summary.str(),
      ::testing::EndsWith("\n3 of 5 runs completed, 2 of them with problems; 1 not started\n"));
  const auto report = nlohmann::json::parse(batch_report_json(results))["totals"];
  EXPECT_EQ(report["jobs"], totals.jobs);
  EXPECT_EQ(report["completed"], totals.completed);
  EXPECT_EQ(report["with_problems"], totals.with_problems);
  EXPECT_EQ(report["not_completed"], totals.not_completed());
  EXPECT_EQ(report["not_started"], totals.not_started);
  EXPECT_EQ(report["attempts"], totals.attempts);
  EXPECT_EQ(report["problems"], nlohmann::json::parse(R"({"refused": 101, "not_accepted": 12,
      "saves_not_confirmed": 320, "index_errors": 4, "sheet_check": 0, "total": 437})"));
  EXPECT_EQ(report["by_outcome"]["completed with problems"], 2);
}

// A job whose repeat a hang-up kept from starting ends with its last attempt's outcome, and
// says so in the report, the summary and the file of failed jobs; a key taken after clearing is
// named in the report and the summary.
TEST(BatchReport, ARetryNotStartedAndAChangedHostKeyAreNamed) {
  const auto jobs = parse_jobs(
      "10.0.0.1,22,root,CPE_PW,V4,AX7501,s.csv,,,\n10.0.0.2,22,root,CPE_PW,V4,AX7501,s.csv,,,\n");
  std::vector<BatchResult> results = {result_of(jobs[0], RunOutcome::connect_failed),
                                      result_of(jobs[1], RunOutcome::completed)};
  results[0].report.result.error = "Socket error: disconnected";
  results[0].retry_not_started = true;
  results[1].earlier_attempts = {{RunOutcome::failed, "lost", 1, ""}};
  results[1].host_key = "SHA256:lQ8TNkUiKfCuT5VuAATEnKa8GQQIx9k7cbsiP+qZPzg";
  results[1].host_key_changed = true;
  results[1].new_host_key = "SHA256:3zPSeMapshisuZ0E2f9QqV+LuFsAdcoUtCbNYOULhrk";

  const auto report = nlohmann::json::parse(batch_report_json(results));
  EXPECT_EQ(report["jobs"][0]["outcome"], "connect failed");
  EXPECT_EQ(report["jobs"][0]["exit_status"], 3);
  EXPECT_EQ(report["jobs"][0]["retry"], "not started");
  EXPECT_EQ(report["jobs"][0]["attempts"], 1);
  EXPECT_EQ(report["jobs"][0]["host_key_changed"], false);
  EXPECT_TRUE(report["jobs"][1]["retry"].is_null());
  EXPECT_EQ(report["jobs"][1]["host_key_changed"], true);
  EXPECT_EQ(report["totals"]["not_started"], 0) << "the job itself was started";
  EXPECT_EQ(batch_exit_status(results), 1);

  std::ostringstream summary;
  print_summary(results, summary);
  EXPECT_THAT(summary.str(), HasSubstr("      Socket error: disconnected\n      " +
                                       std::string(kRetryNotStarted) + "\n"));
  EXPECT_THAT(summary.str(), HasSubstr("      host key changed after the router was cleared (first "
                                       "SHA256:lQ8TNkUiKfCuT5VuAATEnKa8GQQIx9k7cbsiP+qZPzg, now "
                                       "SHA256:3zPSeMapshisuZ0E2f9QqV+LuFsAdcoUtCbNYOULhrk)\n"));
  EXPECT_THAT(failed_jobs_csv(results, "jobs.csv"),
              HasSubstr("# line 1 of jobs.csv: connect failed: Socket error: disconnected; retry: "
                        "not started; router untouched\n"));
}

TEST(FailedJobs, TheJobsThatDidNotCompleteReadBackAsTheyWere) {
  const auto jobs = parse_jobs(
      "router,port,user,password variable,practice,device,sheet,page,save path,privileges\n"
      "10.0.0.1,22,root,CPE_PW,V4,AX7501,s.csv,,a.json,yes\n"
      "10.0.0.2,2222,admin,CPE_PW_B,V3,WX5600,\"exports/page, final.csv\",,\"b \"\"x\"\".json\",\n"
      "10.0.0.3,,,CPE_PW,V4,AX7501,s.csv,,,,SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s\n"
      "10.0.0.4,,,CPE_PW,V4,AX7501,s.csv,,,\n");
  std::vector<BatchResult> results = {result_of(jobs[0], RunOutcome::completed),
                                      result_of(jobs[1], RunOutcome::failed),
                                      result_of(jobs[2], RunOutcome::cancelled, false),
                                      result_of(jobs[3], RunOutcome::completed_with_problems)};
  results[1].report.result.error = "the router's answer to \"x\", then\na line break";
  results[1].report.result.router_state = RouterState::partly_configured;
  const std::string text = failed_jobs_csv(results, "jobs.csv");
  EXPECT_THAT(text, ::testing::StartsWith("router address,port,user,password variable,practice,"
                                          "device,sheet,page,save path,privileges,host key\n"));
  EXPECT_THAT(text, HasSubstr("# line 3 of jobs.csv: failed: the router's answer to"));
  EXPECT_THAT(text, HasSubstr("then\\na line break; router partly configured"))
      << "a comment stays on its line";
  EXPECT_THAT(text, HasSubstr("# line 4 of jobs.csv: not started; router untouched\n"));
  const auto again = parse_jobs(text);
  ASSERT_EQ(again.size(), 2u) << text;
  EXPECT_EQ(again[0].fields, jobs[1].fields);
  EXPECT_EQ(again[0].sheet, "exports/page, final.csv");
  EXPECT_EQ(again[0].save_path, "b \"x\".json");
  EXPECT_EQ(again[0].password_variable, "CPE_PW_B");
  EXPECT_EQ(again[1].fields, jobs[2].fields);
  EXPECT_EQ(again[1].host_key, jobs[2].host_key);
  // Nothing left to do: the heading alone.
  EXPECT_EQ(parse_jobs(failed_jobs_csv({results[0], results[3]}, "jobs.csv")).size(), 0u);
}

}  // namespace
}  // namespace cpe
