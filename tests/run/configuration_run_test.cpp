#include "run/configuration_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/models.h"
#include "support/fake_ports.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::Events;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPassword = "s3cret-Pa55";

// A sheet whose every row carries a value in column E and a comment in column F.
Grid filled_sheet(const std::string& value = "x") {
  Grid grid(200);
  for (auto& row : grid) row = {"label", "", "", "", value, ""};
  return grid;
}

class WholeRun : public ::testing::Test {
 protected:
  WholeRun() {
    sheet.grid = filled_sheet();
    connect = [this](const std::string& address, const std::string& port, const std::string& user,
                     const std::string& password) -> std::unique_ptr<Device> {
      events.push_back("connect " + address + ":" + port + " " + user);
      if (password != kPassword)
        throw ConnectError(
            "Access denied for 'password'. Authentication that can continue: publickey,password");
      auto device = std::make_unique<testing::FakeDevice>(events);
      device->fingerprint = "SHA256:abc";
      device->fail_on = fail_on;
      device->fail_skips = fail_skips;
      return device;
    };
  }

  static RunInputs inputs_for(std::string practice, std::string device,
                              std::string password = kPassword) {
    return RunInputs{.target = target_of(std::move(practice), std::move(device)),
                     .router_address = "127.0.0.1",
                     .router_port = "2222",
                     .router_user = "root",
                     .router_password = std::move(password),
                     .sheet_address = "doc-id",
                     .sheet_page = "cpe-config"};
  }

  RunResult run(std::string practice, std::string device, std::string password = kPassword) {
    const RunInputs inputs =
        inputs_for(std::move(practice), std::move(device), std::move(password));
    RunPorts ports{connect, sheet, op, pacer, console};
    return do_the_dance(inputs, ports);
  }

  int count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const auto& e : events) {
      if (e.rfind("log ", 0) == 0 && e != "log \n" && e != "log Operation succeeded\n") {
        lines.push_back(e.substr(4));
      }
    }
    return lines;
  }

  Events events;
  testing::FakeOperator op{events};
  testing::FakePacer pacer{events};
  testing::FakeSheet sheet{events};
  std::ostringstream console;
  ConnectFn connect;
  std::string fail_on;
  int fail_skips = 0;
};

TEST_F(WholeRun, StartsWithConnectionLinesAndNeverShowsThePassword) {
  const RunResult result = run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(result.outcome, RunOutcome::completed);
  EXPECT_EQ(console.str().rfind("127.0.0.1\n2222\nroot\n", 0), 0u);
  EXPECT_THAT(console.str(), Not(HasSubstr(kPassword)));
  EXPECT_THAT(op.log_pane + op.message_pane, Not(HasSubstr(kPassword)));
  for (const auto& e : events) EXPECT_THAT(e, Not(HasSubstr(kPassword)));
  EXPECT_EQ(events[0], "connect 127.0.0.1:2222 root");
  EXPECT_EQ(events[1], "log Host key: SHA256:abc");
  EXPECT_EQ(events[2], "credentials");
  EXPECT_EQ(events[3], "read doc-id cpe-config");
  EXPECT_EQ(events[4], "log Reading the router's dump before clearing");
  EXPECT_EQ(events[5], "exec zycli cfgdump romd");
  EXPECT_EQ(events[6], "log Clearing Configuration and ROM-D");
  EXPECT_EQ(events[7], "exec sys atcd");
}

TEST_F(WholeRun, ApplicableDeviceRunsEverySectionAndSavesFourteenTimes) {
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(count("exec zycli save_default save romd"), 14);
  EXPECT_EQ(count("exec cfg wan get"), 1);
  std::vector<std::string> headings;
  for (const std::string& line : log_lines()) {
    if (line.rfind("*****", 0) == 0) headings.push_back(line);
  }
  EXPECT_THAT(
      headings,
      ElementsAre("***** ***** ***** Applying changes to Broadband WAN: ***** ***** *****",
                  "***** ***** ***** Applying changes to Home Networking ***** ***** ***** ",
                  "***** ***** ***** Applying changes to WiFi ***** ***** ***** ",
                  "***** ***** ***** Applying chages to Security Settings ***** ***** ***** ",
                  "***** ***** ***** Applying changes to VoIP ***** ***** *****",
                  "***** ***** ***** Setting up ACL: SP- and Remote MGMT Services: ***** "
                  "***** ***** ",
                  "***** ***** ***** Setting up ACS: ***** ***** ***** ",
                  "***** ***** ***** Setting up NTP ***** ***** *****",
                  "***** ***** ***** Setting up System Log ***** ***** *****"));
  EXPECT_EQ(op.progress_steps.size(), static_cast<std::size_t>(kRunSections));
}

TEST_F(WholeRun, Wx5600SkipsTheBroadbandSecurityNtpAndLogSections) {
  run(std::string(kBestPracticeV3), std::string(kZyxelWX5600));
  EXPECT_EQ(count("exec cfg wan get"), 0);
  EXPECT_EQ(count("exec zycli save_default save romd"), 10);
  const auto lines = log_lines();
  const auto cleared = std::find(lines.begin(), lines.end(), "Clearing Configuration and ROM-D");
  ASSERT_NE(cleared, lines.end());
  EXPECT_THAT(std::vector<std::string>(cleared + 1, cleared + 6),
              ElementsAre("Nothing to configure for Broadband WAN, moving on ... ",
                          "Nothing to configure for MGMT, moving on ...",
                          "Nothing to configure for IPTV, moving on ... ",
                          "Nothing to configure for Bridge, moving on ... ",
                          "Zyxel WX5600 has nothing to apply to Broadband VOIP, continueing ... "));
  EXPECT_THAT(lines, Contains("No security settings to be added to WX5600, continueing ..."));
  EXPECT_THAT(lines, Not(Contains("***** ***** ***** Setting up NTP ***** ***** *****")));
  EXPECT_THAT(op.message_pane,
              HasSubstr("WARNING: Logging features for WX 5600 is not working correctly in CLI, "
                        "must be set in GUI\n"));
}

TEST_F(WholeRun, NotApplicableGateSkipsTheSectionAndItsSave) {
  sheet.grid[13][4] = " N / A ";  // MGMT gate (V4)
  run(std::string(kBestPracticeV4), std::string(kZyxelEX5601T0));
  EXPECT_THAT(log_lines(), Contains("Nothing to configure for MGMT, moving on ..."));
  EXPECT_EQ(count("exec zycli save_default save romd"), 13);
}

TEST_F(WholeRun, VoipSkipWordsSkipTheSectionButNotItsSave) {
  for (const char* gate : {"Zyxel Default / Not configured", "ZYXEL default", "n / a"}) {
    events.clear();
    sheet.grid[76][4] = gate;  // VoIP gate (V4)
    run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
    EXPECT_THAT(log_lines(), Contains("VoIP settings not configured, skipping this part.")) << gate;
    EXPECT_EQ(count("exec zycli save_default save romd"), 14) << gate;
  }
}

std::vector<std::string> exec_commands(const Events& events, std::string_view prefix) {
  std::vector<std::string> found;
  for (const auto& e : events) {
    if (e.rfind("exec ", 0) == 0 && e.compare(5, prefix.size(), prefix) == 0) {
      found.push_back(e.substr(5));
    }
  }
  return found;
}

constexpr int kWanVoipGateV4 = 39;

TEST_F(WholeRun, WanVoipSwitchedOffWithoutACommentSendsNothingButSaves) {
  sheet.grid[kWanVoipGateV4][4] = "False";
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_TRUE(exec_commands(events, "cfg wan ").size() == 1) << "only the interface listing";
  EXPECT_EQ(count("exec zycli save_default save romd"), 14);
}

TEST_F(WholeRun, WanVoipSwitchedOffWithACommentIsStillSent) {
  sheet.grid[kWanVoipGateV4][4] = "FALSE";
  sheet.grid[kWanVoipGateV4][5] = "VOIP2";
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_THAT(exec_commands(events, "cfg wan add"),
              ElementsAre("cfg wan add --Name VOIP2 --Enable 0 --Type ETH --Mode IP_Routed "));
}

TEST_F(WholeRun, WanVoipWithoutAnInterfaceNameUsesVoip) {
  sheet.grid[kWanVoipGateV4][4] = " false";  // not the word false: the section is sent
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_THAT(exec_commands(events, "cfg wan add"),
              ElementsAre("cfg wan add --Name VOIP --Enable 0 --Type ETH --Mode IP_Routed "));
}

TEST_F(WholeRun, BroadbandWarningsAreShownAfterTheirSectionOnce) {
  // VLAN switched on without an identifier, in MGMT and in WAN VoIP.
  for (int row : {16, kWanVoipGateV4 + 3}) sheet.grid[row] = {"", "", "", "", "yes", ""};
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  const std::string warning =
      "msg VLAN was set to \"Enabled\", but no VLAN ID (802.11q) was given. \n Supply two numbers "
      "in comment section in sheet (first number Q, second number P)";
  EXPECT_EQ(count(warning), 2);
  const auto second =
      std::find(std::find(events.begin(), events.end(), warning) + 1, events.end(), warning);
  const auto home = std::find(events.begin(), events.end(),
                              "log ***** ***** ***** Applying changes to Home Networking ***** "
                              "***** ***** ");
  EXPECT_LT(second, home) << "the WAN VoIP warning is shown before the next section";
}

TEST_F(WholeRun, TwoRunsShareNoWarnings) {
  sheet.grid[55][4] = "true";  // IPv6 on: one warning per run
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(count("msg CRITICAL: IPv6 mode enable is not properly implemented yet."), 2);
  int unexpected_enable = count("msg WARNING: Unexpected input to 5GHz Enable");
  EXPECT_EQ(unexpected_enable % 2, 0);
  events.clear();
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(count("msg CRITICAL: IPv6 mode enable is not properly implemented yet."), 1);
  EXPECT_EQ(count("msg WARNING: Unexpected input to 5GHz Enable"), unexpected_enable / 2);
}

TEST_F(WholeRun, ExportSavesTheDumpBeforeTheConnectionCloses) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("cpe_run_export_" + std::to_string(::getpid()) + ".json");
  op.save_path = path.string();
  ASSERT_EQ(run(std::string(kBestPracticeV4), std::string(kZyxelAX7501)).outcome,
            RunOutcome::completed);
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "{}");
  const auto dialog = std::find(events.begin(), events.end(), "save dialog");
  const auto closing = std::find(events.begin(), events.end(), "log Closing Secure Shell");
  EXPECT_LT(dialog, closing);
  std::filesystem::remove(path);
}

TEST_F(WholeRun, DumpThatIsNotJsonStopsTheRunWithoutClosingLines) {
  fail_on = "";
  connect = [this](const std::string&, const std::string&, const std::string&,
                   const std::string&) -> std::unique_ptr<Device> {
    auto device = std::make_unique<testing::FakeDevice>(events);
    device->answer = [](const std::string& c) {
      return c == "zycli cfgdump romd" ? std::string("ERROR: dump failed") : testing::kSucceeded;
    };
    return device;
  };
  const RunResult result = run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(result.outcome, RunOutcome::failed);
  EXPECT_THAT(op.message_pane, HasSubstr("Run stopped: "));
  EXPECT_THAT(op.message_pane, Not(HasSubstr("Successfully finished")));
}

TEST_F(WholeRun, PausesFollowTheRoutersPacing) {
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  // 14 saves of 1 s; every command sent 0.5 s; WiFi, ACL twice, ACS, NTP and Log 0.5 s more.
  const int commands = static_cast<int>(std::count_if(events.begin(), events.end(), [](auto& e) {
    return e.rfind("exec cfg ", 0) == 0 && e != "exec cfg wan get";
  }));
  EXPECT_EQ(count("pause 1000"), 14);
  EXPECT_EQ(count("pause 500"), commands + 6);
}

TEST_F(WholeRun, ClosingLinesEndACompletedRun) {
  run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  ASSERT_GE(events.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(events.end() - 4, events.end()),
              ElementsAre("log Closing Secure Shell", "close", "log Connection Closed.",
                          "msg Successfully finished with ZyCLI \n SSH Connection Closed"));
  EXPECT_THAT(console.str(), HasSubstr("Closing Secure Shell ...\nConnection Closed.\n"));
}

TEST_F(WholeRun, ConnectFailureEndsTheRunBeforeTheSheetIsRead) {
  const RunResult result = run(std::string(kBestPracticeV4), std::string(kZyxelAX7501), "wrong");
  EXPECT_EQ(result.outcome, RunOutcome::connect_failed);
  EXPECT_EQ(op.message_pane,
            "An error occurred: Access denied for 'password'. Authentication that can continue: "
            "publickey,password\n");
  EXPECT_THAT(events, Not(Contains("credentials")));
}

TEST_F(WholeRun, EmptyGridEndsTheRunWithTheDeviceUntouched) {
  sheet.grid.clear();
  const RunResult result = run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(result.outcome, RunOutcome::no_data);
  EXPECT_EQ(op.message_pane, "No data found.\n");
  EXPECT_THAT(console.str(), HasSubstr("No data found.\n"));
  EXPECT_FALSE(std::any_of(events.begin(), events.end(),
                           [](const std::string& e) { return e.rfind("exec", 0) == 0; }));
  EXPECT_THAT(events, Not(Contains("log Closing Secure Shell")));
  EXPECT_EQ(events.back(), "close") << "the connection is released";
}

TEST_F(WholeRun, SheetHttpErrorIsReportedWithItsText) {
  sheet.http_error = "404 NOT_FOUND: Requested entity was not found.";
  const RunResult result = run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(result.outcome, RunOutcome::sheet_http_error);
  EXPECT_EQ(op.message_pane,
            "HTTP ERROR: Did you inlclude the right URL and Sheet-Page? \n404 NOT_FOUND: Requested "
            "entity was not found.\n");
  EXPECT_THAT(console.str(), HasSubstr("404 NOT_FOUND"));
}

TEST_F(WholeRun, CredentialsFailureStopsTheRun) {
  sheet.credentials_error = "credentials.json not found in the working directory";
  const RunResult result = run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(result.outcome, RunOutcome::failed);
  EXPECT_EQ(op.message_pane, "Run stopped: credentials.json not found in the working directory\n");
  EXPECT_THAT(events, Not(Contains("read doc-id cpe-config")));
}

TEST_F(WholeRun, DeviceFailureSendsNothingMore) {
  fail_on = "cfg firewall";
  const RunResult result = run(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  EXPECT_EQ(result.outcome, RunOutcome::failed);
  EXPECT_EQ(result.error, "connection dropped");
  const auto failed = std::find(events.begin(), events.end(), "exec cfg firewall edit");
  ASSERT_NE(failed, events.end());
  EXPECT_FALSE(std::any_of(failed + 1, events.end(),
                           [](const std::string& e) { return e.rfind("exec", 0) == 0; }));
  EXPECT_THAT(op.message_pane, HasSubstr("Run stopped: connection dropped\n"));
  EXPECT_THAT(op.message_pane, Not(HasSubstr("Successfully finished")));
}

// Every end names the router's state; only a run between the clearing and the last section's
// save says that the router must be configured again, after its own end line.
TEST_F(WholeRun, EveryEndNamesTheRoutersState) {
  struct Case {
    std::string fail_on;
    int skips;  // requests for `fail_on` answered before one fails
    std::string password;
    RunOutcome outcome;
    RouterState state;
  };
  const std::vector<Case> cases = {
      {"", 0, kPassword, RunOutcome::completed, RouterState::configured},
      {"", 0, "wrong", RunOutcome::connect_failed, RouterState::untouched},
      {"zycli cfgdump", 0, kPassword, RunOutcome::failed, RouterState::untouched},  // before
      {"sys atcd", 0, kPassword, RunOutcome::failed, RouterState::partly_configured},
      {"cfg firewall", 0, kPassword, RunOutcome::failed, RouterState::partly_configured},
      {"cfg logset", 0, kPassword, RunOutcome::failed, RouterState::partly_configured},
      {"zycli cfgdump", 1, kPassword, RunOutcome::failed, RouterState::configured},  // export
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_on + " after " + std::to_string(c.skips) + " / " + c.password);
    events.clear();
    op.message_pane.clear();
    fail_on = c.fail_on;
    fail_skips = c.skips;
    const RunResult result =
        run(std::string(kBestPracticeV4), std::string(kZyxelAX7501), c.password);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.router_state, c.state);
    if (c.state == RouterState::partly_configured) {
      EXPECT_THAT(op.message_pane, ::testing::EndsWith("Run stopped: connection dropped\n" +
                                                       std::string(kPartlyConfigured) + "\n"));
    } else {
      EXPECT_THAT(op.message_pane, Not(HasSubstr(kPartlyConfigured)));
    }
  }
  EXPECT_STREQ(router_state_name(RouterState::untouched), "untouched");
  EXPECT_STREQ(router_state_name(RouterState::partly_configured), "partly configured");
  EXPECT_STREQ(router_state_name(RouterState::configured), "configured");
}

// The operator's stop after the clearing leaves the router partly configured, and says so.
TEST_F(WholeRun, StopAfterTheClearingLeavesThePartlyConfiguredLine) {
  class StopAtSecondPause : public Pacer {
   public:
    void pause(std::chrono::milliseconds) override {
      if (++pauses == 2) throw RunCancelled();
    }
    int pauses = 0;
  } stopping;
  const RunInputs inputs = inputs_for(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  RunPorts ports{connect, sheet, op, stopping, console};
  const RunResult result = do_the_dance(inputs, ports);
  EXPECT_EQ(result.outcome, RunOutcome::cancelled);
  EXPECT_EQ(result.router_state, RouterState::partly_configured);
  EXPECT_THAT(op.message_pane, ::testing::EndsWith(std::string(kPartlyConfigured) + "\n"));
}

// A clearing hook that refuses (a hang-up came first) leaves the router untouched.
TEST_F(WholeRun, ClearingRefusedSendsNothing) {
  const RunInputs inputs = inputs_for(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  RunPorts ports{connect, sheet, op, pacer, console};
  ports.clearing = [] { throw RunCancelled("hung up"); };
  const RunResult result = do_the_dance(inputs, ports);
  EXPECT_EQ(result.outcome, RunOutcome::cancelled);
  EXPECT_EQ(result.router_state, RouterState::untouched);
  EXPECT_THAT(events, Not(Contains("exec sys atcd")));
  EXPECT_EQ(op.message_pane, "Run stopped: hung up\n");
}

TEST_F(WholeRun, CancelledPauseStopsTheRun) {
  class CancellingPacer : public Pacer {
   public:
    void pause(std::chrono::milliseconds) override { throw RunCancelled(); }
  } cancelling;
  const RunInputs inputs = inputs_for(std::string(kBestPracticeV4), std::string(kZyxelAX7501));
  RunPorts ports{connect, sheet, op, cancelling, console};
  const RunResult result = do_the_dance(inputs, ports);
  EXPECT_EQ(result.outcome, RunOutcome::cancelled);
  EXPECT_THAT(op.message_pane, HasSubstr("Run stopped: the run was stopped by the operator"));
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// Each problem of a run names its kind, its command and the cells behind it, for the reports.
TEST_F(WholeRun, ProblemListNamesEachProblemWithItsCells) {
  sheet.grid[76][4] = "SIP;reboot";  // E77: copied into the VoIP command, which is refused
  const RunResult result = run("Best Practice V4", "Zyxel AX 7501");
  ASSERT_EQ(result.outcome, RunOutcome::completed_with_problems);
  const auto refused = std::find_if(result.problem_list.begin(), result.problem_list.end(),
                                    [](const ListedProblem& p) { return p.kind == "refused"; });
  ASSERT_NE(refused, result.problem_list.end());
  EXPECT_THAT(refused->command, ::testing::StartsWith("cfg sip_sp edit --Index 1 --ProfName SIP;"));
  ASSERT_EQ(refused->sources.size(), 1u);
  EXPECT_EQ(cell_name(refused->sources[0].cells.at(0)), "E77");
  EXPECT_EQ(static_cast<int>(result.problem_list.size()), result.problems.total());
}

}  // namespace
}  // namespace cpe
