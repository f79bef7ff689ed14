// Probes of the Google side of `cpe-configure run`: what the browser's launcher gets from the
// tool, and Ctrl-C while the run waits for Google (the sign-in, a request that gets no answer).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_run.h"
#include "support/child_process.h"
#include "support/time_margin.h"

namespace cpe::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The sign-in of a run without token.json starts xdg-open (the recording stand-in, first in
// PATH): it sees neither the password nor its variable, and no descriptor of the run (the
// transcript, the router's SSH socket, the loopback server).
TEST(SignInProbe, TheBrowserLauncherGetsNoSecretAndNoDescriptor) {
  RunFolder folder;
  Scenario scenario;
  scenario.sheet = SheetSource::google;
  scenario.token = TokenFile::absent;
  scenario.consent_wait_s = 1;
  const FaultRig rig(folder, scenario);
  const CliRun run = run_cli(folder, rig, scenario,
                             {"PATH=" + std::string(FAKE_BROWSER_DIR) + ":" + std::getenv("PATH")});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_THAT(run.message_pane, HasSubstr("Run stopped: no Google sign-in arrived within 1 s"));

  const auto recorded = folder / "browser-record.txt";
  for (int i = 0; i < 500 && !fs::exists(recorded); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(recorded)) << "xdg-open was not started";
  const std::string record = read_text(recorded);
  std::vector<std::string> descriptors;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("fd ")) descriptors.push_back(line.substr(3, line.find(' ', 3) - 3));
  }
  EXPECT_THAT(descriptors, UnorderedElementsAre("0", "1", "2")) << record;
  EXPECT_THAT(record, HasSubstr("arg " + rig.google()->auth_uri() + "?"));
  expect_no_secret({{"the launcher's record", record}},
                   {kEmulatorPassword, "CPE_FAULT_PASSWORD", FakeGoogle::kClientSecret});
}

// `cpe-configure run` of the rig in the background, its standard output and error going to files
// in the folder, so that a test can wait for a line and then press Ctrl-C.
class BackgroundRun {
 public:
  BackgroundRun(const RunFolder& folder, const FaultRig& rig, const Scenario& scenario,
                const std::vector<std::string>& extra_env)
      : folder_(folder) {
    std::vector<std::string> argv = cli_run_argv(folder, rig, scenario);
    std::vector<std::string> env = {"CPE_FAULT_PASSWORD=" + scenario.typed_password};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    env = environment_with(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start cpe-configure");
  }
  ~BackgroundRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string out() const { return read_text(folder_ / "stdout.txt"); }
  pid_t pid() const { return pid_; }

  // Waits up to 20 s for `ready`.
  bool wait_until(const std::function<bool()>& ready) const {
    for (int i = 0; i < 2000; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Ctrl-C (or `signal`), then the exit status and how long the process took to end after it.
  std::pair<int, std::chrono::milliseconds> interrupt(int signal = SIGINT) {
    const auto sent = std::chrono::steady_clock::now();
    kill(pid_, signal);
    int status = 0;
    const auto deadline = sent + std::chrono::seconds(20);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - sent);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, took};
  }

 private:
  const RunFolder& folder_;
  pid_t pid_ = -1;
};

// Ctrl-C (or `signal`): the run ends as stopped within a second, saying why, and the router
// got nothing.
void expect_stopped_within_a_second(
    BackgroundRun& run, const FaultRig& rig, int signal = SIGINT,
    const std::string& why = "Run stopped: the run was stopped by the operator") {
  const auto [status, took] = run.interrupt(signal);
  EXPECT_EQ(status, 6) << run.out();
  EXPECT_LT(took, with_load_margin(std::chrono::seconds(1)));
  EXPECT_TRUE(ends_with_entry(message_pane_of(run.out()), why, "")) << run.out();
  EXPECT_THAT(rig.router_requests(), ::testing::IsEmpty());
}

// Ctrl-C while the run waits for the operator's Google sign-in (five minutes) or for an answer
// of the Sheets API that never comes (a minute): the run ends within a second as stopped, with
// nothing sent to the router. A hang-up there stops it too, said as a hang-up, not as the
// operator's stop.
TEST(GoogleWaitProbe, AStopDuringTheSignInWaitEndsTheRunWithinASecond) {
  struct Case {
    int signal;
    std::string why;
  };
  const std::vector<Case> cases = {
      {SIGINT, "Run stopped: the run was stopped by the operator"},
      {SIGHUP,
       "Run stopped: the terminal hung up before the router was cleared; nothing was sent to it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RunFolder folder;
    Scenario scenario;
    scenario.sheet = SheetSource::google;
    scenario.token = TokenFile::absent;
    const FaultRig rig(folder, scenario);
    BackgroundRun run(folder, rig, scenario,
                      {"PATH=" + std::string(FAKE_BROWSER_DIR) + ":" + std::getenv("PATH")});
    ASSERT_TRUE(run.wait_until([&] { return fs::exists(folder / "browser-record.txt"); }))
        << run.out();
    // Meanwhile the process holds the password and could write no core file with it.
    EXPECT_THAT(read_text("/proc/" + std::to_string(run.pid()) + "/limits"),
                ::testing::ContainsRegex("Max core file size +0 +0 "));
    expect_stopped_within_a_second(run, rig, c.signal, c.why);
    EXPECT_FALSE(fs::exists(folder / "token.json"));
  }
}

TEST(GoogleWaitProbe, CtrlCDuringASheetRequestWithoutAnswerStopsTheRunWithinASecond) {
  RunFolder folder;
  Scenario scenario;
  scenario.sheet = SheetSource::google;
  const FaultRig rig(folder, scenario);
  rig.google()->hang_sheets_requests();
  BackgroundRun run(folder, rig, scenario, {});
  ASSERT_TRUE(run.wait_until([&] { return rig.google()->sheets_requests().size() == 1; }))
      << run.out();
  expect_stopped_within_a_second(run, rig);
}

}  // namespace
}  // namespace cpe::testing
