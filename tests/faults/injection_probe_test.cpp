// Injection probes: `cpe-configure run` of the V4 example with four cells that reach four
// different commands (the MGMT option 60 value, the VoIP provider name, the trust domains, the
// ACS bound interfaces) replaced by a probe. A probe with a character the router's shell would
// act on, a line break or a "cfg " of its own must never reach the router: each command that
// carries it is refused in the message pane and the run goes on to its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "fault_support.h"
#include "support/child_process.h"
#include "support/emulator_process.h"

namespace cpe::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::string_view kShellCharacters = ";|&`$<>\\'\"()";
constexpr char kRefused[] = "REFUSED (unsafe character): ";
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
  std::string text;  // starts with "probe"
  bool refused;
};

std::vector<Probe> probes() {
  std::vector<Probe> all;
  const char* names[] = {"Semicolon",   "Pipe",        "Ampersand",          "Backtick",
                         "Dollar",      "LessThan",    "GreaterThan",        "Backslash",
                         "SingleQuote", "DoubleQuote", "OpeningParenthesis", "ClosingParenthesis"};
  for (std::size_t i = 0; i < kShellCharacters.size(); ++i) {
    all.push_back({names[i], std::string("probe") + kShellCharacters[i] + "reboot", true});
  }
  all.push_back({"CommandSubstitution", "probe$(reboot)", true});
  all.push_back({"LineFeed", "probe\nreboot", true});
  // (A CSV file's CR LF inside quotes reads as LF; a lone CR stays.)
  all.push_back({"CarriageReturn", "probe\rreboot", true});
  all.push_back({"Tab", "probe\treboot", true});
  all.push_back({"CommandOfItsOwn", "probe cfg wan delete --Name ETHWAN", true});
  all.push_back({"LongWithSemicolon", "probe" + std::string(100 * 1024, 'x') + ";reboot", true});
  // Long, but nothing the shell would act on: sent as it is.
  all.push_back({"LongPlain", "probe" + std::string(100 * 1024, 'x'), false});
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
  write_text(folder / "sheet.csv", to_csv(grid));
  write_text(folder / "settings.json", R"({"pace_scale": 0, "answer_timeout_s": 10})");

  EmulatorProcess router({"--model", "AX7501", "--log", (folder / "router.log").string()});
  const auto stderr_path = folder / "stderr.txt";
  const RunResult run = run_program({"env",
                                     "-C",
                                     folder.path().string(),
                                     CPE_CONFIGURE,
                                     "run",
                                     "--practice",
                                     "V4",
                                     "--device",
                                     "AX7501",
                                     "--router",
                                     "127.0.0.1",
                                     "--port",
                                     router.port(),
                                     "--sheet",
                                     (folder / "sheet.csv").string(),
                                     "--password-env",
                                     "CPE_PROBE_PASSWORD",
                                     "--save",
                                     (folder / "config.json").string(),
                                     "--verbose"},
                                    {std::string("CPE_PROBE_PASSWORD=") + kEmulatorPassword},
                                    std::chrono::seconds(60), stderr_path.string());
  const std::string pane = message_pane_of(run.out);

  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(
      ends_with_entry(pane, "Successfully finished with ZyCLI ", "\n SSH Connection Closed"));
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

  std::size_t refusals = 0;
  for (std::size_t at = pane.find(kRefused); at != std::string::npos;
       at = pane.find(kRefused, at + 1)) {
    ++refusals;
  }
  const auto carrying = std::count_if(received.begin(), received.end(), [&](const std::string& r) {
    return r.find(probe.text) != std::string::npos;
  });
  if (probe.refused) {
    EXPECT_EQ(refusals, std::size(kCells));
    EXPECT_EQ(
        std::count_if(received.begin(), received.end(),
                      [](const std::string& r) { return r.find("probe") != std::string::npos; }),
        0);
    for (const ProbedCell& cell : kCells) {
      const std::string line_start = std::string(kRefused) + cell.command;
      const std::size_t at = pane.find(line_start);
      ASSERT_NE(at, std::string::npos) << "no refusal of " << cell.command;
      // The refused command carries the probe as the sheet has it.
      EXPECT_EQ(pane.find(probe.text, at), pane.find("probe", at)) << cell.command;
    }
  } else {
    EXPECT_EQ(refusals, 0u);
    EXPECT_EQ(carrying, static_cast<long>(std::size(kCells)));
  }

  // The transcript records the refusals as the pane shows them.
  const auto transcripts = folder.transcripts();
  ASSERT_EQ(transcripts.size(), 1u);
  EXPECT_EQ(transcripts[0].find(std::string("| ") + kRefused) != std::string::npos, probe.refused);
}

INSTANTIATE_TEST_SUITE_P(Probes, InjectionProbe, ::testing::ValuesIn(probes()),
                         [](const ::testing::TestParamInfo<Probe>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace cpe::testing
