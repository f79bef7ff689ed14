#include "cli/batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace cpe {
namespace {

using ::testing::HasSubstr;

TEST(ParseJobs, ReadsEveryColumnWithDefaults) {
  const auto jobs = parse_jobs(
      "router,port,user,password variable,practice,device,sheet,page,save,privileges\n"
      "# the shop's test bench\n"
      "192.168.1.1,2222,admin,PW_A,V4,AX7501,1AbCdEf,cpe-config,out/a.json,yes\n"
      "\n"
      "192.168.1.2,,,PW_B,Best Practice V3,Zyxel WX 5600,sheet.csv,,,\n");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].line, 3);
  EXPECT_EQ(jobs[0].inputs.router_port, "2222");
  EXPECT_EQ(jobs[0].inputs.router_user, "admin");
  EXPECT_EQ(jobs[0].inputs.practice, "Best Practice V4");
  EXPECT_EQ(jobs[0].inputs.boxes, "Zyxel AX 7501");
  EXPECT_EQ(jobs[0].save_path, "out/a.json");
  EXPECT_TRUE(jobs[0].privileges);
  EXPECT_EQ(jobs[1].line, 5);
  EXPECT_EQ(jobs[1].inputs.router_port, "22");
  EXPECT_EQ(jobs[1].inputs.router_user, "root");
  EXPECT_EQ(jobs[1].inputs.sheet_page, "cpe-config");
  EXPECT_EQ(jobs[1].inputs.boxes, "Zyxel WX 5600");
  EXPECT_FALSE(jobs[1].privileges);
  EXPECT_EQ(jobs[1].inputs.router_password, "") << "passwords are resolved separately";
  EXPECT_EQ(jobs[1].host_key, "");
}

TEST(ParseJobs, TheEleventhColumnPinsTheHostKey) {
  const auto jobs = parse_jobs(
      "192.168.1.1,22,root,PW,V4,AX7501,s,,,,SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s\n");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].host_key, "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
}

TEST(ParseJobs, BadLinesNameTheLineAndColumn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"10.0.0.1,22,root,PW,V5,AX7501,s,,,\n", "line 1, column 5 (practice)"},
      {"10.0.0.1,22,root,PW,V4,AX9999,s,,,\n", "line 1, column 6 (device)"},
      {"10.0.0.1,22,root,,V4,AX7501,s,,,\n", "line 1, column 4 (password variable)"},
      {"ok,22,root,PW,V4,AX7501,s,,,\n,22,root,PW,V4,AX7501,s,,,\n", "line 2, column 1"},
      {"10.0.0.1,22,root,PW,V4,AX7501,,,,\n", "column 7 (sheet)"},
      {"10.0.0.1,22,root,PW,V4,AX7501,s,,,maybe\n", "column 10 (privileges)"},
      {"10.0.0.1,22,root,PW,V4,AX7501,s,,,,extra\n", "column 11 (host key)"},
      {"10.0.0.1,22,root,PW,V4,AX7501,s,,,,SHA256:short\n", "column 11 (host key)"},
      {"10.0.0.1,22,root,PW,V4,AX7501,s,,,,,extra\n", "more than 11 fields"},
      {"10.0.0.1,\"22\n", "jobs file:"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_jobs(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message)) << text;
    }
  }
}

TEST(ResolvePasswords, TakesEachJobsVariableAndStopsAtAMissingOne) {
  auto jobs = parse_jobs(
      "a,22,root,CPE_BATCH_PW1,V4,AX7501,s,,,\nb,22,root,CPE_BATCH_PW2,V4,AX7501,s,,,\n");
  ::setenv("CPE_BATCH_PW1", "one", 1);
  ::unsetenv("CPE_BATCH_PW2");
  try {
    resolve_passwords(jobs);
    ADD_FAILURE() << "a missing variable was accepted";
  } catch (const JobsFileError& e) {
    EXPECT_THAT(e.what(), HasSubstr("line 2: the password variable CPE_BATCH_PW2 is not set"));
  }
  EXPECT_STREQ(std::getenv("CPE_BATCH_PW1"), "one") << "a failed resolve removes nothing";
  ::setenv("CPE_BATCH_PW2", "two", 1);
  resolve_passwords(jobs);
  EXPECT_EQ(jobs[0].inputs.router_password, "one");
  EXPECT_EQ(jobs[1].inputs.router_password, "two");
  EXPECT_EQ(std::getenv("CPE_BATCH_PW1"), nullptr) << "a program started later would see it";
  EXPECT_EQ(std::getenv("CPE_BATCH_PW2"), nullptr) << "a program started later would see it";
}

std::vector<BatchJob> numbered_jobs(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += "10.0.0." + std::to_string(i) + ",22,root,PW,V4,AX7501,s,,out" + std::to_string(i) +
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

}  // namespace
}  // namespace cpe
