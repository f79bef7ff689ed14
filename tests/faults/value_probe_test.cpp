// Value probes: whole runs of the V4 example on an AX 7501 with one cell replaced by a value that
// would bring an option, a command or a flood of its own into a command. Each must leave nothing
// of it in the router's log and show one REFUSED line of its kind where the run refuses it (and
// the same line in the sheet check's list before, the run being forced past it); the values a
// customer really types, dashes and blanks included, must still go out unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/command_refusal.h"
#include "fault_support.h"
#include "sheet_run.h"

namespace cpe::testing {
namespace {

struct ValueProbe {
  const char* name;
  int row;  // as the sheet numbers it
  char column;
  std::string value;
  std::string refusal;  // the start of its one REFUSED line; empty: sent unchanged
  std::string request;  // refused: what no request may hold; sent: what one request must hold
};

std::vector<ValueProbe> value_probes() {
  const std::string option = std::string(kOptionInsideValueStart);
  const std::string unsafe = std::string(kUnsafeCharacterStart);
  return {
      {"AcsUrlInTheBoundInterfaces", 113, 'F', "MGMT --URL https://x.example/cwmp --CheckCert 0",
       option + "cfg tr69 edit ", "cfg tr69 edit"},
      {"WifiOffInMaxClients", 67, 'E', "32 --wlEnable 0", option + "cfg wlan edit --Band 2.4GHz",
       "--MaxAssociatedDevices 32"},
      {"OptionAtTheStart", 82, 'E', "--Enable 0", option + "cfg sip_sp edit --Index 1 ",
       "cfg sip_sp edit"},
      {"CfgAtTheEnd", 80, 'E', "sip.example.net cfg", unsafe + "cfg sip_sp edit --Index 1 ",
       "cfg sip_sp edit"},
      {"CfgGluedAtTheEnd", 16, 'F', "xcfg", unsafe + "cfg wan add --Name MGMT ",
       "cfg wan add --Name MGMT"},
      {"FiveThousandBytes", 77, 'E', std::string(5000, 'y'),
       too_long_start(5286) + "cfg sip_sp edit --Index 1 --ProfName yyy", "yyyy"},
      // The trust-domain comment is split at its commas and trimmed: the dashes begin a word
      // only in the command.
      {"TrustDomainAfterAComma", 99, 'F', "198.51.100.0/24,--Enable 0",
       option + "cfg sp_trust_domain add --IPAddressPrefix --Enable 0", "Prefix --Enable"},
      {"TrustDomainAfterACommaAndATab", 99, 'F', "198.51.100.0/24,\t--Enable 0",
       option + "cfg sp_trust_domain add --IPAddressPrefix --Enable 0", "Prefix --Enable"},
      // Words a router's shell would expand or cut off.
      {"GlobInTheBoundInterfaces", 113, 'F', "MGMT*", unsafe + "cfg tr69 edit ", "MGMT*"},
      {"CommentInTheInformInterval", 110, 'E', "86400 #", unsafe + "cfg tr69 edit ", "86400 #"},
      {"HomeFolderInAName", 77, 'E', "~root", unsafe + "cfg sip_sp edit --Index 1 ", "~root"},
      {"QuestionMarkInAName", 77, 'E', "x?y", unsafe + "cfg sip_sp edit --Index 1 ", "x?y"},
      {"DashInAName", 77, 'E', "Home - 5G", "", "--ProfName Home - 5G "},
      {"DoubleDashInAWord", 77, 'E', "a--b", "", "--ProfName a--b "},
      {"TripleDashInAWord", 16, 'F', "AX7501---x", "", "--option60Value AX7501---x "},
      {"AcsUrlWithAQuery", 111, 'F', "https://acs.example.net/cwmp?id=7", "",
       "--URL https://acs.example.net/cwmp?id=7"},
      {"AcsUrlWithAnIpv6Literal", 111, 'F', "http://[2001:db8::10]:7547/cwmp?id=7", "",
       "--URL http://[2001:db8::10]:7547/cwmp?id=7"},
      // (In the WiFi rows "-1" means "no value given".)
      {"NegativeNumber", 16, 'F', "-1", "", "--option60Value -1 "},
      {"Option60WithBlanks", 16, 'F', "MSFT 5.0", "", "--option60Value MSFT 5.0"},
      {"Option60Sentence", 16, 'F', "dslforum.org Zyxel AX 7501 - mgmt", "",
       "--option60Value dslforum.org Zyxel AX 7501 - mgmt"},
  };
}

void PrintTo(const ValueProbe& probe, std::ostream* os) { *os << probe.name; }

class ValueProbeRun : public ::testing::TestWithParam<ValueProbe> {
 protected:
  RunFolder folder;
};

TEST_P(ValueProbeRun, RefusedWholeOrSentUnchanged) {
  const ValueProbe& probe = GetParam();
  Grid grid = example_v4_grid();
  set_cell(grid, probe.row, probe.column, probe.value);
  const RunResult run = run_sheet_on_emulator(folder, grid, {.args = {"--force"}});
  const std::string pane = message_pane_of(run.out);
  const std::vector<std::string> received = read_lines(folder / "router.log");
  ASSERT_FALSE(received.empty()) << run.out;
  EXPECT_EQ(received.back(), "zycli cfgdump romd") << "the run went on to its end";

  const auto holding = [&](const std::string& part) {
    return std::count_if(received.begin(), received.end(), [&](const std::string& request) {
      return request.find(part) != std::string::npos;
    });
  };
  if (!probe.refusal.empty()) {
    EXPECT_EQ(run.exit_code, 7) << "a refused command is a problem of the run";
    // Once in the sheet check's list, once where the run refused it.
    EXPECT_EQ(
        occurrences(pane, "Sheet check: 1 problem; nothing has been sent to the router yet.\n" +
                              probe.refusal),
        1u)
        << pane;
    EXPECT_EQ(occurrences(pane, std::string(kRefusedStart)), 2u) << pane;
    EXPECT_EQ(occurrences(pane, probe.refusal), 2u) << pane;
    EXPECT_EQ(holding(probe.request), 0) << probe.request;
  } else {
    EXPECT_EQ(occurrences(pane, std::string(kRefusedStart)), 0u) << pane;
    EXPECT_EQ(holding(probe.request), 1) << probe.request;
  }
  // No flood from a cell: neither the panes nor the transcript hold more of it than a refusal's
  // first 80 characters.
  EXPECT_EQ(run.out.find(std::string(100, 'y')), std::string::npos);
  for (const std::string& transcript : folder.transcripts()) {
    EXPECT_EQ(transcript.find(std::string(100, 'y')), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ValueProbeRun, ::testing::ValuesIn(value_probes()),
                         [](const ::testing::TestParamInfo<ValueProbe>& info) {
                           return std::string(info.param.name);
                         });

TEST(RouterAnswerOnTheTerminal, ControlSequencesArePrintedEscaped) {
  RunFolder folder;
  const std::string hostile =
      "\x1b[2J\x1b]0;owned\x07\x1b]52;c;aGk=\x07\xc2\x9b"
      "31m";
  const RunResult run = run_sheet_on_emulator(
      folder, example_v4_grid(), {.emulator_args = {"--answer-on", "cfg firewall=" + hostile}});
  EXPECT_NE(run.out.find("! cfg firewall edit"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\\x1b[2J\\x1b]0;owned\\x07\\x1b]52;c;aGk=\\x07\\u009b31m"),
            std::string::npos)
      << run.out;
  // Standard output is no terminal here, so the tool itself writes no escape sequence at all.
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(read_text(folder / "stderr.txt").find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace cpe::testing
