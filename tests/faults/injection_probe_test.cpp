// Injection probes: `cpe-configure run` of the V4 example with four cells that reach four
// different commands (the MGMT option 60 value, the VoIP provider name, the trust domains, the
// ACS bound interfaces) replaced by a probe. A probe with a character the router's shell would
// act on, a line break, a "cfg " or an option of its own must never reach the router: each command
// that carries it is refused in the message pane, and the run (forced past the sheet check) goes on
// to its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "core/command_refusal.h"
#include "core/display_text.h"
#include "fault_support.h"
#include "sheet_run.h"

namespace cpe::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kShellCharacters = ";|&`$<>\\'\"()";
const std::string kRefused{kUnsafeCharacterStart};
// The run's own detached reboot: the one request that holds shell characters by design.
constexpr char kReboot[] = "sys atcr reboot -f > /dev/null 2>&1 &";

// The cells (sheet row, column) and the start of the command each one reaches.
struct ProbedCell {
  int row;
  char column;
  const char* command;
};
constexpr ProbedCell kCells[] = {
    {16, 'F', "cfg wan add --Name MGMT "},
    {77, 'E', "cfg sip_sp edit --Index 1 "},
    {99, 'F', "cfg sp_trust_domain add "},
    {113, 'F', "cfg tr69 edit "},
};

struct Probe {
  std::string name;
  std::string text;     // starts with "probe"
  std::string refusal;  // how each command that carries it is refused; empty: it is sent
};

std::vector<Probe> probes() {
  std::vector<Probe> all;
  const char* names[] = {"Semicolon",   "Pipe",        "Ampersand",          "Backtick",
                         "Dollar",      "LessThan",    "GreaterThan",        "Backslash",
                         "SingleQuote", "DoubleQuote", "OpeningParenthesis", "ClosingParenthesis"};
  for (std::size_t i = 0; i < kShellCharacters.size(); ++i) {
    all.push_back({names[i], std::string("probe") + kShellCharacters[i] + "reboot", kRefused});
  }
  all.push_back({"CommandSubstitution", "probe$(reboot)", kRefused});
  all.push_back({"LineFeed", "probe\nreboot", kRefused});
  // (A CSV file's CR LF inside quotes reads as LF; a lone CR stays.)
  all.push_back({"CarriageReturn", "probe\rreboot", kRefused});
  all.push_back({"Tab", "probe\treboot", kRefused});
  all.push_back({"CommandOfItsOwn", "probe cfg wan delete --Name ETHWAN", kRefused});
  all.push_back({"OptionOfItsOwn", "probe --Enable 0", std::string(kOptionInsideValueStart)});
  // Too long is told before anything else the command holds.
  all.push_back({"LongWithSemicolon", "probe" + std::string(100 * 1024, 'x') + ";reboot",
                 std::string(kTooLongStart)});
  all.push_back({"LongPlain", "probe" + std::string(100 * 1024, 'x'), std::string(kTooLongStart)});
  // Nothing the shell or the router's option parser would act on: sent as it is.
  all.push_back({"Plain", "probe-x a--b", ""});
  return all;
}

void PrintTo(const Probe& probe, std::ostream* os) { *os << probe.name; }

class InjectionProbe : public ::testing::TestWithParam<Probe> {
 protected:
  RunFolder folder;
};

TEST_P(InjectionProbe, NothingRefusedReachesTheRouterAndTheRunCompletes) {
  const Probe& probe = GetParam();
  Grid grid = example_v4_grid();
  for (const ProbedCell& cell : kCells) set_cell(grid, cell.row, cell.column, probe.text);
  // Forced past the sheet check, which stops every probe here before the router is cleared.
  const RunResult run = run_sheet_on_emulator(folder, grid, {.args = {"--force"}});
  const std::string pane = message_pane_of(run.out);

  // Refused commands are problems; the harmless probe is no trust-domain prefix and the router
  // does not accept it.
  EXPECT_EQ(run.exit_code, 7) << run.out;
  EXPECT_TRUE(ends_with_entry(pane, "Finished with ZyCLI, problems: ", "\n SSH Connection Closed"));
  EXPECT_TRUE(fs::exists(folder / "config.json"));

  const std::vector<std::string> received = read_lines(folder / "router.log");
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back(), "zycli cfgdump romd");
  for (const std::string& request : received) {
    if (request == kReboot) continue;
    // The log writes a control character as an escape that starts with a backslash.
    EXPECT_EQ(request.find_first_of(kShellCharacters), std::string::npos) << request;
    EXPECT_THAT(request, Not(HasSubstr("wan delete")));
  }

  const std::size_t refusals = occurrences(pane, probe.refusal.empty() ? "REFUSED" : probe.refusal);
  const auto carrying = std::count_if(received.begin(), received.end(), [&](const std::string& r) {
    return r.find(probe.text) != std::string::npos;
  });
  if (!probe.refusal.empty()) {
    // Each in the sheet check's list, then where the run refused it.
    EXPECT_EQ(refusals, 2 * std::size(kCells));
    EXPECT_EQ(
        std::count_if(received.begin(), received.end(),
                      [](const std::string& r) { return r.find("probe") != std::string::npos; }),
        0);
    for (const ProbedCell& cell : kCells) {
      if (probe.refusal.starts_with(kTooLongStart)) {
        // Its first 80 characters only: the command's start, then the probe's.
        EXPECT_NE(pane.find(cell.command), std::string::npos) << cell.command;
        continue;
      }
      const std::string line_start = probe.refusal + cell.command;
      const std::size_t at = pane.find(line_start);
      ASSERT_NE(at, std::string::npos) << "no refusal of " << cell.command;
      // The refused command carries the probe as the sheet has it, printed with its control
      // characters escaped.
      EXPECT_EQ(pane.find(escaped_for_display(probe.text), at), pane.find("probe", at))
          << cell.command;
    }
  } else {
    EXPECT_EQ(refusals, 0u);
    EXPECT_EQ(carrying, static_cast<long>(std::size(kCells)));
  }

  // The transcript records the refusals as the pane shows them.
  const auto transcripts = folder.transcripts();
  ASSERT_EQ(transcripts.size(), 1u);
  EXPECT_EQ(
      transcripts[0].find(std::string("| ") + std::string(kRefusedStart)) != std::string::npos,
      !probe.refusal.empty());
  // A sheet value reaches neither pane nor transcript longer than a command may be.
  if (probe.refusal.starts_with(kTooLongStart)) {
    EXPECT_EQ(transcripts[0].find(std::string(1000, 'x')), std::string::npos);
    EXPECT_EQ(run.out.find(std::string(1000, 'x')), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Probes, InjectionProbe, ::testing::ValuesIn(probes()),
                         [](const ::testing::TestParamInfo<Probe>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace cpe::testing
