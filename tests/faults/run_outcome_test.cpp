// How a whole run ends, told truly: `cpe-configure run` against zyxel-emulator with sheets and
// router answers that go wrong in each way a run can still reach its end. A run with a problem
// never ends "Successfully finished", shows every problem in the message pane without --verbose,
// and exits 7; a sheet with problems never reaches the router without --force (exit 8).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/command_refusal.h"
#include "fault_support.h"
#include "sheet_run.h"

namespace cpe::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct OutcomeCase {
  const char* name;
  std::vector<std::pair<int, std::string>> cells;  // sheet row -> column E text
  SheetRun how;
  int exit_code;
  std::string last_entry_head;     // the message pane's last entry starts with it
  std::vector<std::string> lines;  // message-pane lines the run must show
};

const std::string kClean = "Successfully finished with ZyCLI ";
const std::string kSaved = "ROM-D dump saved to ";

std::vector<OutcomeCase> outcome_cases() {
  return {
      {"Clean", {}, {}, 0, kClean, {kSaved}},
      {"NotSaved", {}, {.save = false}, 0, kClean, {"ROM-D dump not saved: no file was chosen"}},
      {"RouterRejectsACommand",
       {{53, "192.168.10.250-192.168.10.20"}},
       {},
       7,
       "Finished with ZyCLI, problems: 1 (see above) ",
       {"--DHCP_MinAddress 192.168.10.250 --DHCP_MaxAddress 192.168.10.20"}},
      {"RefusedCommandForced",
       {{77, "ExampleNet-SIP;reboot"}},
       {.args = {"--force"}},
       7,
       "Finished with ZyCLI, problems: 1 (see above) ",
       {std::string(kUnsafeCharacterStart) +
        "cfg sip_sp edit --Index 1 --ProfName ExampleNet-SIP;reboot "}},
      // The V4 example on an AX 7501 saves ROM-D 13 times (Bridge is N/A).
      {"EverySaveFails",
       {},
       {.emulator_args = {"--answer-on", "zycli save_default=Operation failed: flash write error"}},
       7,
       "Finished with ZyCLI, problems: 13 (see above) ",
       {"ROM-D save not confirmed: Operation failed: flash write error"}},
      // 19 characters and the line break: as long as a normal answer, but a failure.
      {"TwentyCharacterFailure",
       {},
       {.emulator_args = {"--answer-on", "cfg firewall=Operation failed: x"}},
       7,
       "Finished with ZyCLI, problems: 1 (see above) ",
       {"cfg firewall edit --Level Medium --enableDos 1Operation failed: x\n"}},
  };
}

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class RunOutcome : public ::testing::TestWithParam<OutcomeCase> {
 protected:
  RunFolder folder;
};

TEST_P(RunOutcome, LastLineAndExitStatusTellTheTruth) {
  const OutcomeCase& c = GetParam();
  Grid grid = example_v4_grid();
  for (const auto& [row, text] : c.cells) set_cell(grid, row, 'E', text);
  const RunResult run = run_sheet_on_emulator(folder, grid, c.how);
  const std::string pane = message_pane_of(run.out);

  EXPECT_EQ(run.exit_code, c.exit_code) << run.out;
  EXPECT_TRUE(ends_with_entry(pane, c.last_entry_head, "\n SSH Connection Closed"));
  if (c.last_entry_head != kClean) {
    EXPECT_THAT(pane, Not(HasSubstr(kClean)));
  }
  for (const std::string& line : c.lines) EXPECT_THAT(pane, HasSubstr(line)) << pane;
  // The dump's fate comes before the closing lines.
  EXPECT_LT(pane.find("ROM-D dump "), pane.rfind("\n SSH Connection Closed"));
  EXPECT_EQ(fs::exists(folder / "config.json"), c.how.save);
  EXPECT_EQ(read_lines(folder / "router.log").back(), "zycli cfgdump romd");
}

INSTANTIATE_TEST_SUITE_P(Ends, RunOutcome, ::testing::ValuesIn(outcome_cases()),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) {
                           return std::string(info.param.name);
                         });

struct SheetCheckCase {
  const char* name;
  Grid grid;
  std::string practice;
  std::vector<std::string> lines;  // the check's lines after its heading, in order
  int problems;
};

std::vector<SheetCheckCase> sheet_check_cases() {
  Grid refused = example_v4_grid();
  set_cell(refused, 77, 'E', "ExampleNet-SIP;reboot");
  // A value the router model refuses names its own cell first, then the command's others.
  Grid not_a_number = example_v4_grid();
  set_cell(not_a_number, 67, 'E', "x,--Enable 0");
  return {
      {"ValueTheModelRefuses",
       not_a_number,
       "V4",
       {"cfg wlan edit --Band 2.4GHz --MainSSID 1 --wlEnable 1 --bandwidth 40 --channel auto "
        "--MaxAssociatedDevices x,--Enable 0",
        "  -> Operation failed: wrong kind of value \"x,--Enable 0\" for --MaxAssociatedDevices "
        "of cfg wlan edit: expected a number from 1 to 64",
        "  from E67  Max clients (refused value); E62  WMM APSD; E65  2.4 GHz enabled; E66  "
        "Bandwidth"},
       1},
      {"OneLineCsv",
       {{"hello"}},
       "V4",
       {"WARNING: the sheet holds no customer values for this layout"},
       1},
      {"RefusedValue",
       refused,
       "V4",
       {std::string(kUnsafeCharacterStart) +
            "cfg sip_sp edit --Index 1 --ProfName ExampleNet-SIP;reboot "
            "--UserAgentPort 5060 --ProxyServerPort 5060 --ProxyServer sip.example.net "
            "--ProxyServerPort 5060 --UserAgentDomain sip.example.net --Rfc3262Support 1 "
            "--RemoveRouteHeader 1 --BoundIfName Any_WAN --OutboundProxy 198.51.100.20 "
            "--OutboundProxyPort 5060",
        "  from E77  VoIP"},
       1},
  };
}

void PrintTo(const SheetCheckCase& c, std::ostream* os) { *os << c.name; }

class SheetCheckRun : public ::testing::TestWithParam<SheetCheckCase> {
 protected:
  RunFolder folder;
};

TEST_P(SheetCheckRun, ProblemsStopTheRunBeforeTheRouterIsClearedUnlessForced) {
  const SheetCheckCase& c = GetParam();
  const RunResult run = run_sheet_on_emulator(folder, c.grid, {.practice = c.practice});
  const std::string pane = message_pane_of(run.out);

  EXPECT_EQ(run.exit_code, 8) << run.out;
  std::string expected = "Sheet check: " + std::to_string(c.problems) +
                         (c.problems == 1 ? " problem" : " problems") +
                         "; nothing has been sent to the router yet.\n";
  for (const std::string& line : c.lines) expected += line + "\n";
  expected += "Run stopped: the sheet has problems; nothing was sent to the router\n";
  expected += "Mend the cells named above in the sheet and run again.\n";
  EXPECT_EQ(pane, expected);
  // The router saw the login and nothing else.
  EXPECT_TRUE(!fs::exists(folder / "router.log") || read_lines(folder / "router.log").empty());
  EXPECT_FALSE(fs::exists(folder / "config.json"));

  RunFolder forced_folder;
  const RunResult forced =
      run_sheet_on_emulator(forced_folder, c.grid, {.args = {"--force"}, .practice = c.practice});
  EXPECT_EQ(forced.exit_code, c.name == std::string("OneLineCsv") ? 0 : 7) << forced.out;
  // Forced past the check: the dump before clearing first, then the clearing.
  const auto received = read_lines(forced_folder / "router.log");
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0], "zycli cfgdump romd");
  EXPECT_EQ(received[1], "sys atcd");
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetCheckRun, ::testing::ValuesIn(sheet_check_cases()),
                         [](const ::testing::TestParamInfo<SheetCheckCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace cpe::testing
