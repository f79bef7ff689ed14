#include "run/sheet_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/command_refusal.h"
#include "core/models.h"
#include "support/fake_ports.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class SheetCheckTest : public ::testing::Test {
 protected:
  SheetCheckTest() {
    inputs.target = target_of(kBestPracticeV4, kZyxelAX7501);
    for (auto& row : grid) row = {"", "", "", "", "TRUE", ""};
  }
  SheetCheck check() {
    return check_sheet(
        inputs, grid,
        [this](const DeviceProfile& model) {
          models.emplace_back(model.name);
          auto device = std::make_unique<testing::FakeDevice>(events);
          device->fail_on = fail_on;
          return device;
        },
        RunOptions{});
  }

  RunInputs inputs;
  Grid grid = Grid(200);
  testing::Events events;
  std::string fail_on;
  std::vector<std::string> models;
};

TEST_F(SheetCheckTest, CleanSheetHasNoProblemsAndRanAgainstTheChosenModel) {
  const SheetCheck result = check();
  EXPECT_EQ(result.problems, 0);
  EXPECT_TRUE(result.lines.empty());
  // The chosen template version, then the other one, on the same device.
  EXPECT_THAT(models, ElementsAre(std::string(kZyxelAX7501), std::string(kZyxelAX7501)));
  EXPECT_EQ(events.front(), "exec sys atcd");
}

TEST_F(SheetCheckTest, RefusedCommandsAreListedAsTheRunWouldShowThem) {
  grid[76][4] = "SIP;reboot";  // the VoIP provider name, copied into its command
  const SheetCheck result = check();
  EXPECT_EQ(result.problems, 1);
  ASSERT_EQ(result.lines.size(), 2u);
  EXPECT_THAT(result.lines[0],
              StartsWith(std::string(kUnsafeCharacterStart) + "cfg sip_sp edit --Index 1 "
                                                              "--ProfName SIP;reboot "));
  // The cell the refused text came from, not every cell of the command.
  EXPECT_EQ(result.lines[1], "  from E77");
  // Read as V3 the sheet gives no problem, but its TRUE in rows that want other words gives no
  // command: that is no clean sheet either, so no template line.
  EXPECT_FALSE(result.other_template_clean);
}

TEST_F(SheetCheckTest, SheetWithoutCustomerValuesIsOneProblem) {
  grid = {{"hello"}};
  const SheetCheck result = check();
  EXPECT_EQ(result.problems, 1);
  EXPECT_THAT(result.lines, ElementsAre(std::string(kNoValuesWarning)));
  // A blank column E is no value either; one filled cell of a section is.
  grid = Grid(200, {"", "", "", "", "  ", ""});
  EXPECT_EQ(check().problems, 1);
  grid[114][4] = "ntp.example.net";
  EXPECT_EQ(check().problems, 0);
}

TEST_F(SheetCheckTest, FailureThatWouldEndTheRealRunIsAProblem) {
  fail_on = "cfg firewall";
  const SheetCheck result = check();
  EXPECT_EQ(result.problems, 1);
  EXPECT_THAT(result.lines,
              ElementsAre("WARNING: the configuration would stop early: connection dropped"));
}

}  // namespace
}  // namespace cpe
