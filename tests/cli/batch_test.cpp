#include "cli/batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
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
      "192.168.1.1,2222,admin,CPE_PW_A,V4,AX7501,1AbCdEf,cpe-config,out/a.json,yes\n"
      "\n"
      "192.168.1.2,,,CPE_PW_B,Best Practice V3,Zyxel WX 5600,sheet.csv,,,\n");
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

TEST(ParseJobs, OnlyTheHeadingsOwnWordsMakeAHeading) {
  EXPECT_EQ(parse_jobs("Router Address,port\n10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").size(), 1u);
  const auto jobs = parse_jobs("router1.shop.example,22,root,CPE_PW,V4,AX7501,s,,,\n");
  ASSERT_EQ(jobs.size(), 1u) << "a router named router... on the first line was skipped";
  EXPECT_EQ(jobs[0].inputs.router_address, "router1.shop.example");
}

TEST(ParseJobs, TheEleventhColumnPinsTheHostKey) {
  const auto jobs = parse_jobs(
      "192.168.1.1,22,root,CPE_PW,V4,AX7501,s,,,,SHA256:"
      "uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s\n");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].host_key, "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
}

TEST(ParseJobs, BadLinesNameTheLineAndColumn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"10.0.0.1,22,root,CPE_PW,V5,AX7501,s,,,\n", "line 1, column 5 (practice)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX9999,s,,,\n", "line 1, column 6 (device)"},
      {"10.0.0.1,22,root,,V4,AX7501,s,,,\n", "line 1, column 4 (password variable)"},
      {"ok,22,root,CPE_PW,V4,AX7501,s,,,\n,22,root,CPE_PW,V4,AX7501,s,,,\n", "line 2, column 1"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,,,,\n", "column 7 (sheet)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,maybe\n", "column 10 (privileges)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,,extra\n", "column 11 (host key)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,,SHA256:short\n", "column 11 (host key)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,,,extra\n", "more than 11 fields"},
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

// The password column may name only the configurator's own variables: a jobs file from someone
// else cannot have the technician's other secrets sent to a router of its choosing.
TEST(ParseJobs, ThePasswordColumnNamesOnlyCpeOrRouterVariables) {
  for (const char* name : {"CPE_PW", "ROUTER_PW", "CPE_", "ROUTER_shop_1"}) {
    EXPECT_NO_THROW(parse_jobs(std::string("10.0.0.1,22,root,") + name + ",V4,AX7501,s,,,\n"))
        << name;
  }
  struct Case {
    std::string column;
    std::string said;
  };
  const std::vector<Case> table = {
      {"SECRET_API_TOKEN",
       "line 1, column 4 (password variable): SECRET_API_TOKEN may not hold a router password: "
       "only variables whose names begin with CPE_ or ROUTER_ are read (for example "
       "CPE_SECRET_API_TOKEN)"},
      {"HOME", "(for example CPE_HOME)"},
      {"cpe_pw", "(for example CPE_<name>)"},  // the prefix as written, not in any case
      {"Router_PW", "(for example CPE_<name>)"},
      {"hunter2!", "the variable given may not hold a router password"},
  };
  for (const auto& [column, said] : table) {
    try {
      parse_jobs("10.0.0.1,22,root," + column + ",V4,AX7501,s,,,\n");
      ADD_FAILURE() << "accepted " << column;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(said)) << column;
      if (column != "SECRET_API_TOKEN" && column != "HOME") {
        EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(column))) << "it may be the password";
      }
    }
  }
}

// Only a regular file of bounded size is read: a FIFO would hold the batch for ever, /dev/zero
// would fill the memory.
TEST(ReadJobsFile, ARegularFileOfBoundedSizeOnly) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cpe_jobs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "jobs.csv") << "10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n";
  EXPECT_EQ(read_jobs_file((dir / "jobs.csv").string()),
            "10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::resize_file(dir / "jobs.csv", kMaxJobsFileBytes + 1);  // sparse, no time
  const std::vector<std::pair<std::string, std::string>> table = {
      {(dir / "fifo").string(), "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {dir.string(), "it is a folder"},
      {(dir / "missing.csv").string(), "No such file"},
      {(dir / "jobs.csv").string(), "it is larger than 16777216 bytes"},
  };
  for (const auto& [path, said] : table) {
    try {
      read_jobs_file(path);
      ADD_FAILURE() << "read " << path;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr("the jobs file: cannot read " + path + ": " + said));
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(ParseJobs, EveryBadCellOfEveryLineIsNamed) {
  std::vector<std::string> problems;
  const auto jobs = parse_jobs(
      "10.0.0.1,22,root,,V5,AX7501,s,,,\n"
      "10.0.0.2,22,root,CPE_PW,V4,AX9,s,,,maybe\n"
      "10.0.0.3,22,root,CPE_PW,V4,AX7501,s,,,\n",
      problems);
  EXPECT_THAT(problems, ::testing::ElementsAre(HasSubstr("line 1, column 4 (password variable)"),
                                               HasSubstr("line 1, column 5 (practice)"),
                                               HasSubstr("line 2, column 6 (device)"),
                                               HasSubstr("line 2, column 10 (privileges)")));
  EXPECT_EQ(jobs.size(), 3u) << "the later checks see every line";
  try {
    parse_jobs("10.0.0.1,22,root,,V5,AX7501,s,,,\n");
    ADD_FAILURE() << "accepted";
  } catch (const JobsFileError& e) {
    EXPECT_EQ(e.problems().size(), 2u);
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

namespace fs = std::filesystem;

// A folder with a sheet file, made the working folder for the test.
class CheckJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("cpe_check_jobs_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "out");
    std::ofstream(root_ / "sheet.csv") << "a,b,c,d,value\n";
    // A page whose records do not end within 64 MiB (sparse: no time to write it).
    std::ofstream(root_ / "endless.csv") << "a\n\"a cell";
    fs::resize_file(root_ / "endless.csv", std::uintmax_t{80} << 20);
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  fs::path previous_;
  fs::path root_;
};

TEST_F(CheckJobs, RefusesWhatWouldFailLateAndJobsInEachOthersWay) {
  const std::string ok = "10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,out/a.json,\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {ok + "10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,out/b.json,\n",
       "jobs file line 2, column 1 (router address): the same router and port as line 1 "
       "(10.0.0.1 port 22): two jobs would configure one router at the same time"},
      // The same router written otherwise: a port of its own digits, a name in capitals, the
      // default port.
      {ok + "10.0.0.1,022,root,CPE_PW,V4,AX7501,sheet.csv,,,\n",
       "line 2, column 1 (router address)"},
      {"Router.Example,,root,CPE_PW,V4,AX7501,sheet.csv,,,\nrouter.example,22,root,CPE_PW,V4,"
       "AX7501,"
       "sheet.csv,,,\n",
       "line 2, column 1 (router address): the same router and port as line 1"},
      {ok + "10.0.0.2,22,root,CPE_PW,V4,AX7501,sheet.csv,,./out/../out/a.json,\n",
       "jobs file line 2, column 9 (save path): the same save path as line 1 "
       "(./out/../out/a.json): one job's dump would replace the other's"},
      {"10.0.0.1,0,root,CPE_PW,V4,AX7501,sheet.csv,,,\n",
       "line 1, column 2 (port): the port must be a whole number from 1 to 65535: \"0\""},
      {"10.0.0.1,ssh,root,CPE_PW,V4,AX7501,sheet.csv,,,\n", "line 1, column 2 (port)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,nope.csv,,,\n",
       "line 1, column 7 (sheet): no such sheet file: nope.csv"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,endless.csv,,,\n",
       "line 1, column 7 (sheet): the sheet file endless.csv is refused: "},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,missing/a.json,\n",
       "line 1, column 9 (save path): the folder to save in does not exist: missing"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,out/,\n",
       "line 1, column 9 (save path): the save path names a folder, not a file: out/"},
  };
  for (const auto& [text, message] : cases) {
    try {
      check_jobs(parse_jobs(text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message)) << text;
    }
  }
  // Other routers, other ports, no save path twice, Google documents: fine.
  EXPECT_NO_THROW(check_jobs(parse_jobs(ok + "10.0.0.1,2222,root,CPE_PW,V4,AX7501,1AbC,,,\n"
                                             "10.0.0.2,22,root,CPE_PW,V4,AX7501,1AbC,,,\n"
                                             "10.0.0.3,22,root,CPE_PW,V4,AX7501,1AbC,,,\n")));
}

// One router written in several ways is one router: numbers as the system reads them, names by
// the lookup (here the test's own). A name the lookup cannot find stands for itself.
TEST_F(CheckJobs, AliasesOfOneRouterAreOneRouter) {
  const AddressLookup lookup = [](const std::string& name, double) {
    if (name == "cpe.test") return std::vector<std::string>{"::1", "10.0.0.1"};
    return std::vector<std::string>{};
  };
  const std::string first = "10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n";
  for (const std::string alias : {"10.1", "10.0.0.01", "::ffff:10.0.0.1", "cpe.test"}) {
    try {
      check_jobs(parse_jobs(first + alias + ",22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"), lookup);
      ADD_FAILURE() << "accepted " << alias;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr("jobs file line 2, column 1 (router address): the same "
                                      "router and port as line 1 (" +
                                      alias + " port 22, which is 10.0.0.1)"));
    }
  }
  EXPECT_NO_THROW(
      check_jobs(parse_jobs(first + "10.1,2222,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"
                                    "unknown.test,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"
                                    "::1,2222,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"),
                 lookup));
  // ::1 on port 22 meets cpe.test's second address.
  EXPECT_THROW(check_jobs(parse_jobs("cpe.test,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"
                                     "::1,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"),
                          lookup),
               JobsFileError);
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
    hooks.wait_or_stop = [&](double s) {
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
  hooks.wait_or_stop = [](double) { return true; };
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

TEST(RunWithRetries, TheJobsSecondsAreItsAttemptsAndTheWaitsBetween) {
  const BatchJob job = parse_jobs("10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n").at(0);
  RetryHooks hooks;
  hooks.wait_or_stop = [](double) {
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
  EXPECT_EQ(report["report_format"], 2);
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
      "saves_not_confirmed": 320, "index_errors": 4, "total": 437})"));
  EXPECT_EQ(report["by_outcome"]["completed with problems"], 2);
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
