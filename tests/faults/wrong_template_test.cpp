// The wrong template version, the commonest slip in the field: each example sheet checked and run
// as the other version must stop before the router is cleared, and say which version the sheet
// reads cleanly as. The examples as what they are filled in for must check clean.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fault_support.h"
#include "sheet_run.h"
#include "support/example_sheets.h"

namespace cpe::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

RunResult check_example(const std::string& example, const std::string& practice,
                        const std::string& device) {
  return run_program({CPE_CONFIGURE, "check", "--practice", practice, "--device", device, "--sheet",
                      (fs::path(CPE_EXAMPLES_DIR) / (example + ".csv")).string()});
}

TEST(ExampleSheets, CheckCleanOnEveryDeviceTheyAreFilledInFor) {
  std::size_t checked = 0;
  for (const ExampleSheet& sheet : example_sheets()) {
    for (const DeviceProfile* device : models_filled_in_for(sheet)) {
      const std::string c = sheet.name + " " + std::string(device->short_name);
      const RunResult check =
          check_example(sheet.name, sheet.practice_option(), std::string(device->short_name));
      EXPECT_EQ(check.exit_code, 0) << c << "\n" << check.out;
      EXPECT_THAT(check.out, HasSubstr("\nProblems: 0\n")) << c;
      EXPECT_THAT(check.out, Not(HasSubstr("The sheet reads without problems as"))) << c;
      // No value of an example goes nowhere or turns around.
      EXPECT_THAT(check.out, Not(HasSubstr("\" gave no command"))) << c;
      EXPECT_THAT(check.out, Not(HasSubstr(" turns it o"))) << c;
      ++checked;
    }
  }
  // The V4 example on each of the three models, the V3 one on the AX 7501 and the EX 5601-T0,
  // the WX 5600's on it: at least these six.
  EXPECT_GE(checked, 6u);
}

struct WrongTemplate {
  const char* name;
  const char* example;
  const char* chosen;  // as --practice takes it
  const char* device;
  std::string line;
};

void PrintTo(const WrongTemplate& c, std::ostream* os) { *os << c.name; }

class WrongTemplateRun : public ::testing::TestWithParam<WrongTemplate> {
 protected:
  RunFolder folder;
};

TEST_P(WrongTemplateRun, CheckAndRunStopBeforeClearingAndNameTheOtherVersion) {
  const WrongTemplate& c = GetParam();
  const RunResult check = check_example(c.example, c.chosen, c.device);
  EXPECT_EQ(check.exit_code, 8) << check.out;
  EXPECT_EQ(occurrences(check.out, c.line + "\n"), 1u) << check.out;

  const Grid grid =
      parse_csv(read_text(fs::path(CPE_EXAMPLES_DIR) / (std::string(c.example) + ".csv")));
  const RunResult run =
      run_sheet_on_emulator(folder, grid, {.model = c.device, .practice = c.chosen});
  EXPECT_EQ(run.exit_code, 8) << run.out;
  EXPECT_THAT(message_pane_of(run.out), HasSubstr(c.line + "\n"));
  // Nothing at all reached the router: not even "sys atcd".
  EXPECT_TRUE(!fs::exists(folder / "router.log") || read_lines(folder / "router.log").empty())
      << read_text(folder / "router.log");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WrongTemplateRun,
    ::testing::Values(
        WrongTemplate{"V3SheetAsV4", "best-practice-v3", "V4", "EX5601-T0",
                      "The sheet reads without problems as Best Practice V3; Best Practice V4 "
                      "was chosen."},
        WrongTemplate{"V4SheetAsV3", "best-practice-v4", "V3", "AX7501",
                      "The sheet reads without problems as Best Practice V4; Best Practice V3 "
                      "was chosen."}),
    [](const ::testing::TestParamInfo<WrongTemplate>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace cpe::testing

namespace cpe::testing {
namespace {

// Values no router takes, which the built-in model refuses for certain: the check and the run
// stop before the router is cleared.
TEST(CertainRefusals, StopTheCheckAndTheRunBeforeClearing) {
  RunFolder folder;
  Grid grid = example_v4_grid();
  set_cell(grid, 4, 'E', "maybe");  // Broadband WAN: no "cfg wan edit" before its options
  set_cell(grid, 110, 'E', "abc");  // inform interval: no number
  write_text(folder / "sheet.csv", to_csv(grid));
  const RunResult check = run_program({CPE_CONFIGURE, "check", "--practice", "V4", "--device",
                                       "AX7501", "--sheet", (folder / "sheet.csv").string()});
  EXPECT_EQ(check.exit_code, 8) << check.out;
  EXPECT_THAT(check.out,
              HasSubstr("\n    -> Operation failed: unknown command \"--option43Enable\"\n"));
  EXPECT_THAT(check.out, HasSubstr("\n    -> Operation failed: wrong kind of value \"abc\" for "
                                   "--PeriodicInformInterval of cfg tr69 edit"));

  const RunResult run = run_sheet_on_emulator(folder, grid);
  EXPECT_EQ(run.exit_code, 8) << run.out;
  EXPECT_THAT(message_pane_of(run.out),
              HasSubstr("Sheet check: 2 problems; nothing has been sent to the router yet.\n"));
  EXPECT_TRUE(!fs::exists(folder / "router.log") || read_lines(folder / "router.log").empty());
}

}  // namespace
}  // namespace cpe::testing
