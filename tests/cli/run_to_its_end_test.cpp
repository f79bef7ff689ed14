// A run that has cleared the router goes to its end whatever happens to its output or terminal:
// cpe-configure run and batch against zyxel-emulator on 127.0.0.1, with their reader gone (as
// under `| head`) or a hang-up (SIGHUP) on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"
#include "support/silent_port.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kPasswordEnv = std::string("CPE_PW=") + testing::kEmulatorPassword;

class RunToItsEnd : public testing::CliFolder {
 protected:
  RunToItsEnd() : CliFolder("cpe_end_") {}

  std::unique_ptr<testing::Spawned> start(std::vector<std::string> args) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<testing::Spawned>(argv, std::vector<std::string>{kPasswordEnv});
  }
  std::vector<std::string> run_with_password(const std::string& port) {
    auto args = run_args(port);
    args.insert(args.end(), {"--password-env", "CPE_PW", "--save", (dir / "config.json").string()});
    return args;
  }
  std::string transcript() {
    const std::vector<fs::path> files = testing::files_ending(dir / "transcripts", ".log");
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : testing::read_whole_file(files[0]);
  }
  // Waits until the router's log holds a line that contains `text`.
  static bool router_received(const fs::path& log, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      if (testing::read_whole_file(log).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }
};

// `run ... | head -4`: the reader goes after the fourth line, which is the clearing.
TEST_F(RunToItsEnd, RunWhoseReaderWentAwayReachesTheDumpAndItsOwnExitStatus) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", router_log.string()});
  const auto run = start(run_with_password(router.port()));
  ASSERT_TRUE(run->read_lines(4, seconds(30)));
  EXPECT_THAT(run->out(), HasSubstr("Reading the router's dump before clearing\n"
                                    "Clearing Configuration and ROM-D"));
  run->close_output();
  EXPECT_EQ(run->wait(seconds(60)), 0);

  const auto received = testing::read_file_lines(router_log);
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0], "zycli cfgdump romd");
  EXPECT_EQ(received[1], "sys atcd");
  EXPECT_EQ(received.back(), "zycli cfgdump romd");
  const std::string text = transcript();
  for (const std::string& request : received) {
    EXPECT_THAT(text, HasSubstr("| " + request + "\n")) << request;
  }
  EXPECT_THAT(text, HasSubstr("Successfully finished with ZyCLI"));
  EXPECT_TRUE(fs::exists(dir / "config.json"));
}

// SIGHUP while the router does not answer, after "sys atcd": noted, and the run ends as the
// failure ends it (exit 1), not by the signal.
TEST_F(RunToItsEnd, HangUpAfterClearingIsNotedAndTheRunEndsByItsOwnRule) {
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "answer_timeout_s": 2})";
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router(
      {"--model", "AX7501", "--log", router_log.string(), "--hang-on", "cfg wlan"});
  const auto run = start(run_with_password(router.port()));
  ASSERT_TRUE(router_received(router_log, "cfg wlan"));
  run->signal(SIGHUP);
  EXPECT_EQ(run->wait(seconds(30)), 1);
  run->read_lines(1 << 30, seconds(5));  // the rest, to its end
  const std::string text = transcript();
  EXPECT_THAT(text, HasSubstr("Hang-up received; the run goes on to its end."));
  EXPECT_THAT(text, HasSubstr("Run stopped: no answer from the router"));
  EXPECT_THAT(text, HasSubstr("The router has been cleared and is only partly configured: run "
                              "the configuration again."));
  EXPECT_THAT(run->out(), HasSubstr("! The router has been cleared and is only partly configured"));
  // The transcript's last line is whole.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
}

// The process killed (SIGKILL: nothing of it runs any more) while the router works on "sys atcd":
// the dump from before the clearing is on disk, whole, readable by its owner only.
TEST_F(RunToItsEnd, KilledRightAfterTheClearingLeavesTheDumpFromBeforeItOnDisk) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router(
      {"--model", "AX7501", "--log", router_log.string(), "--hang-on", "sys atcd"});
  const auto run = start(run_with_password(router.port()));
  ASSERT_TRUE(router_received(router_log, "sys atcd"));
  run->signal(SIGKILL);
  run->wait(seconds(10));

  const auto kept = testing::files_ending(dir / "transcripts", ".before.romd.json");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs::status(kept[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const auto dump = nlohmann::ordered_json::parse(testing::read_whole_file(kept[0]));
  EXPECT_EQ(dump["DeviceInfo"]["SerialNumber"], "S220Y00000042");
  EXPECT_EQ(dump["X_ZYXEL_LoginCfg"]["LogGp"].size(), 4u);
  // Beside it only the transcript: no temporary file was left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "transcripts"), fs::directory_iterator()),
            2);
  EXPECT_EQ(testing::read_file_lines(router_log),
            (std::vector<std::string>{"zycli cfgdump romd", "sys atcd"}));
}

// SIGHUP while connecting (a server that never greets): the run stops, the router untouched.
TEST_F(RunToItsEnd, HangUpBeforeClearingStopsTheRun) {
  const testing::SilentPort silent;
  const std::string port = silent.port();

  const auto run = start(run_with_password(port));
  ASSERT_TRUE(run->read_lines(1, seconds(10)));
  EXPECT_THAT(run->out(), HasSubstr("Connecting to"));
  std::this_thread::sleep_for(milliseconds(300));
  run->signal(SIGHUP);
  EXPECT_EQ(run->wait(seconds(10)), 6);
  run->read_lines(1 << 30, seconds(5));
  EXPECT_THAT(run->out(), HasSubstr("! Run stopped: the terminal hung up before the router was "
                                    "cleared; nothing was sent to it"));
  EXPECT_FALSE(fs::exists(dir / "config.json"));
}

// `batch ... | head -1`: the jobs under way go to their end, the others do not start, and the
// report and the file of failed jobs are written.
TEST_F(RunToItsEnd, BatchWhoseReaderWentAwayFinishesItsRunningJobsAndReports) {
  std::vector<std::unique_ptr<testing::EmulatorProcess>> routers;
  std::ofstream jobs(dir / "jobs.csv");
  for (int i = 0; i < 4; ++i) {
    routers.push_back(
        std::make_unique<testing::EmulatorProcess>(std::vector<std::string>{"--model", "AX7501"}));
    jobs << "127.0.0.1," << routers.back()->port() << ",root,CPE_PW,V4,AX7501," << CPE_EXAMPLES_DIR
         << "/best-practice-v4.csv,,d" << i << ".json,\n";
  }
  jobs.close();
  const auto batch = start({"batch", "jobs.csv", "--parallel", "2", "--report", "report.json",
                            "--failed-jobs", "again.csv"});
  ASSERT_TRUE(batch->read_lines(1, seconds(30)));
  batch->close_output();
  EXPECT_EQ(batch->wait(seconds(60)), 6);

  const auto report = nlohmann::json::parse(testing::read_whole_file(dir / "report.json"));
  ASSERT_EQ(report["jobs"].size(), 4u);
  // The two jobs started first ran to their end; the others never started.
  EXPECT_EQ(report["jobs"][0]["outcome"], "completed");
  EXPECT_EQ(report["jobs"][1]["outcome"], "completed");
  EXPECT_EQ(report["jobs"][2]["outcome"], "not started");
  EXPECT_EQ(report["jobs"][3]["outcome"], "not started");
  const std::string again = testing::read_whole_file(dir / "again.csv");
  EXPECT_THAT(again, HasSubstr("# line 3 of jobs.csv: not started"));
  EXPECT_THAT(again, HasSubstr("# line 4 of jobs.csv: not started"));
  EXPECT_THAT(again, Not(HasSubstr("# line 1 ")));
}

// A hang-up of a batch: the same, while the reader is still there.
TEST_F(RunToItsEnd, BatchHangUpLetsTheRunningJobsEnd) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess slow(
      {"--model", "AX7501", "--log", router_log.string(), "--answer-on", "cfg wlan=x"});
  testing::EmulatorProcess other({"--model", "AX7501"});
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0.05, "answer_timeout_s": 10})";
  std::ofstream(dir / "jobs.csv") << "127.0.0.1," << slow.port() << ",root,CPE_PW,V4,AX7501,"
                                  << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n"
                                  << "127.0.0.1," << other.port() << ",root,CPE_PW,V4,AX7501,"
                                  << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n";
  const auto batch = start({"batch", "jobs.csv", "--parallel", "1", "--report", "report.json"});
  ASSERT_TRUE(router_received(router_log, "sys atcd"));
  batch->signal(SIGHUP);
  EXPECT_EQ(batch->wait(seconds(60)), 6);
  const auto report = nlohmann::json::parse(testing::read_whole_file(dir / "report.json"));
  ASSERT_EQ(report["jobs"].size(), 2u);
  EXPECT_EQ(report["jobs"][0]["outcome"], "completed with problems");
  EXPECT_EQ(report["jobs"][1]["outcome"], "not started");
  EXPECT_EQ(testing::read_file_lines(router_log).back(), "zycli cfgdump romd");
  // The job that had cleared its router says so in its transcript, as a single run does.
  const std::string text = transcript();
  EXPECT_THAT(text, HasSubstr("Hang-up received; the run goes on to its end."));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
}

// A job whose connection failed, a hang-up (or its reader gone) during the wait before the
// repeat, then a router that answers: the router is untouched, so no new attempt starts there.
TEST_F(RunToItsEnd, AHangUpDuringARetrysWaitStartsNothingOnAnUntouchedRouter) {
  const std::vector<std::string> ways = {"hang-up", "reader gone"};
  for (const std::string& way : ways) {
    const fs::path run_dir = dir / (way == "hang-up" ? "a" : "b");
    fs::create_directories(run_dir);
    // The wait before the repeat is 2 to 6 s at this pace.
    std::ofstream(run_dir / "settings.json") << R"({"pace_scale": 2, "answer_timeout_s": 10})";
    const fs::path router_log = run_dir / "router.log";
    const fs::path logins = run_dir / "logins.log";
    // The first login is dropped (a connect failure); the router answers from then on.
    testing::EmulatorProcess router({"--model", "AX7501", "--drop-logins", "1", "--log",
                                     router_log.string(), "--login-log", logins.string()});
    std::ofstream(run_dir / "jobs.csv")
        << "127.0.0.1," << router.port() << ",root,CPE_PW,V4,AX7501," << CPE_EXAMPLES_DIR
        << "/best-practice-v4.csv,,,\n";
    const auto batch = std::make_unique<testing::Spawned>(
        std::vector<std::string>{"env", "-C", run_dir.string(), CPE_CONFIGURE, "batch", "jobs.csv",
                                 "--report", "report.json"},
        std::vector<std::string>{kPasswordEnv});
    ASSERT_TRUE(batch->read_lines(2, seconds(30))) << way << ": " << batch->out();
    EXPECT_THAT(batch->out(), HasSubstr("; attempt 2 of 3 in ")) << way;
    if (way == "hang-up") {
      batch->signal(SIGHUP);
    } else {
      batch->close_output();
    }
    EXPECT_EQ(batch->wait(seconds(60)), 1) << way;
    if (way == "hang-up") {
      batch->read_lines(1 << 30, seconds(5));
      EXPECT_THAT(batch->out(), HasSubstr(" connect failed: Socket error: disconnected; retry: "
                                          "not started; router untouched\n"))
          << way;
    }

    const auto report = nlohmann::json::parse(testing::read_whole_file(run_dir / "report.json"));
    const auto& job = report["jobs"].at(0);
    EXPECT_EQ(job["outcome"], "connect failed") << way;
    EXPECT_EQ(job["exit_status"], 3) << way;
    EXPECT_EQ(job["retry"], "not started") << way;
    EXPECT_EQ(job["attempts"], 1) << way;
    EXPECT_EQ(job["router_state"], "untouched") << way;
    const auto received = testing::read_file_lines(router_log);
    EXPECT_EQ(std::count(received.begin(), received.end(), "sys atcd"), 0) << way;
    EXPECT_EQ(testing::read_file_lines(logins), std::vector<std::string>{"root dropped"}) << way;
  }
}

// A hang-up after "sys atcd", then the connection lost: the router is cleared, so the repeat goes
// on and configures it (here the reset router answers at the same port with a new key).
TEST_F(RunToItsEnd, AHangUpAfterClearingLetsTheRepeatConfigureTheRouter) {
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0.05, "answer_timeout_s": 30})";
  const fs::path first_log = dir / "first.log";
  const fs::path second_log = dir / "second.log";
  auto first = std::make_unique<testing::EmulatorProcess>(std::vector<std::string>{
      "--model", "AX7501", "--log", first_log.string(), "--hang-on", "cfg wlan"});
  const std::string port = first->port();
  std::ofstream(dir / "jobs.csv") << "127.0.0.1," << port << ",root,CPE_PW,V4,AX7501,"
                                  << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n";
  const auto batch = start({"batch", "jobs.csv", "--retries", "5", "--report", "report.json"});
  ASSERT_TRUE(router_received(first_log, "cfg wlan"));
  batch->signal(SIGHUP);
  // Give the hang-up time to arrive before the connection goes.
  std::this_thread::sleep_for(milliseconds(300));
  first->stop();
  first.reset();
  testing::EmulatorProcess second(
      {"--model", "AX7501", "--port", port, "--log", second_log.string()});
  EXPECT_EQ(batch->wait(seconds(60)), 0);

  const auto report = nlohmann::json::parse(testing::read_whole_file(dir / "report.json"));
  const auto& job = report["jobs"].at(0);
  EXPECT_EQ(job["outcome"], "completed");
  EXPECT_TRUE(job["retry"].is_null());
  EXPECT_GE(job["attempts"], 2);
  EXPECT_THAT(job["earlier_attempts"][0]["error"].get<std::string>(),
              HasSubstr("the connection to the router was lost"));
  EXPECT_EQ(job["host_key_changed"], true);
  const auto received = testing::read_file_lines(second_log);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front(), "sys atcd");
  EXPECT_EQ(received.back(), "zycli cfgdump romd");
  // The first attempt's transcript noted the hang-up.
  const std::string first_transcript =
      testing::read_whole_file(dir / job["earlier_attempts"][0]["transcript"].get<std::string>());
  EXPECT_THAT(first_transcript, HasSubstr("Hang-up received; the run goes on to its end."));
}

}  // namespace
}  // namespace cpe
