// File > "Check Sheet": the sheet checked against the built-in router model without connecting,
// each command with its cells in the log pane, the findings with their cells in the message pane.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <fstream>

#include "core/command_refusal.h"
#include "core/models.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::WindowTest;

class WindowCheckSheet : public WindowTest {
 protected:
  void open(Grid grid) {
    WindowServices s = services();
    s.open_sheet = [this, grid](const std::string& text,
                                std::function<void(const std::string&)>) -> std::unique_ptr<Sheet> {
      recorded.sheet_address_text = text;
      auto sheet = std::make_unique<testing::FakeSheet>(recorded.events);
      sheet->grid = grid;
      return sheet;
    };
    s.router_model = [this](const DeviceProfile& model) -> std::unique_ptr<Device> {
      models.emplace_back(model.name);
      return std::make_unique<testing::FakeDevice>(model_events);
    };
    window = std::make_unique<OperatorWindow>(s, dialogs());
  }

  void check_sheet() {
    QAction* action = nullptr;
    for (QAction* a : find<QMenu>("filemenu")->actions()) {
      if (a->text() == "&Check Sheet") action = a;
    }
    ASSERT_NE(action, nullptr) << "File > Check Sheet";
    action->trigger();
    ASSERT_TRUE(wait_for_run_end());
  }

  testing::Events model_events;
  std::vector<std::string> models;
};

TEST_F(WindowCheckSheet, NamesTheCellsOfEveryFindingWithoutConnecting) {
  Grid grid = testing::filled_sheet();
  for (auto& row : grid) row[4] = "TRUE";
  grid[76][4] = "SIP;reboot";  // E77: the VoIP provider name, copied into its command
  open(grid);
  // The sheet file must exist (the fake reader gives the grid above).
  const std::string sheet_file = folder + "/customer.csv";
  std::ofstream(sheet_file) << "VoIP\n";
  fill_sheet_address(QString::fromStdString(sheet_file));
  check_sheet();

  EXPECT_EQ(recorded.connects, 0) << "the check never connects";
  EXPECT_EQ(recorded.sheet_address_text, sheet_file);
  // The chosen template version, then the other one.
  EXPECT_EQ(models, std::vector<std::string>(2, std::string(kZyxelAX7501)));
  const std::string log = log_pane().toStdString();
  EXPECT_THAT(log, HasSubstr("Sheet check of " + sheet_file + ", page cpe-config, "));
  EXPECT_THAT(log, HasSubstr(std::string("\nVoIP\n  ") + std::string(kUnsafeCharacterStart) +
                             "cfg sip_sp edit --Index 1 "
                             "--ProfName SIP;reboot "));
  EXPECT_THAT(log, HasSubstr("\n      E77  "));
  const std::string messages = message_pane().toStdString();
  EXPECT_THAT(messages, HasSubstr(std::string("Problems: 1\n  ") +
                                  std::string(kUnsafeCharacterStart) + "cfg sip_sp"));
  EXPECT_THAT(messages, HasSubstr("\n      E77  label\nWarnings: "));
  EXPECT_THAT(messages, HasSubstr("\nTotals: "));
  EXPECT_THAT(messages, Not(HasSubstr("Run stopped")));
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Sheet checked: 1 problems");
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::sheet_problems);
  EXPECT_TRUE(run_button()->isEnabled());
}

// During a run or a check the entry is greyed out: it could not start anything.
TEST_F(WindowCheckSheet, IsGreyedOutWhileARunOrACheckIsInProgress) {
  open(testing::filled_sheet());
  QAction* action = nullptr;
  for (QAction* a : find<QMenu>("filemenu")->actions()) {
    if (a->text() == "&Check Sheet") action = a;
  }
  ASSERT_NE(action, nullptr);
  fill_sheet_address();
  EXPECT_TRUE(action->isEnabled());
  bool enabled_during_run = true;
  on_save_dialog = [&] { enabled_during_run = action->isEnabled(); };
  run_button()->click();
  EXPECT_FALSE(action->isEnabled());
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_FALSE(enabled_during_run);
  EXPECT_TRUE(action->isEnabled());

  action->trigger();
  EXPECT_TRUE(window->run_in_progress());
  EXPECT_FALSE(action->isEnabled());
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_TRUE(action->isEnabled());
}

TEST_F(WindowCheckSheet, EmptySheetFieldsAndEmptySheetsAreSaid) {
  open(Grid{});
  entry("saddress_entry")->setText("");
  QAction* action = nullptr;
  for (QAction* a : find<QMenu>("filemenu")->actions()) {
    if (a->text() == "&Check Sheet") action = a;
  }
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_FALSE(window->run_in_progress());
  EXPECT_EQ(message_pane(), "REQUIRED FIELD: Please provide the URL for a google sheet\n");

  // A sheet file that is not there is said before anything is read.
  fill_sheet_address("nope/missing.csv");
  action->trigger();
  EXPECT_FALSE(window->run_in_progress());
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("\nCHECK FIELD: Sheet Address: no such sheet file: "));
  EXPECT_TRUE(recorded.sheet_address_text.empty());

  fill_sheet_address();
  check_sheet();
  EXPECT_THAT(message_pane().toStdString(), HasSubstr("\nNo data found.\n"));
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "No data found");
  EXPECT_TRUE(models.empty());
  EXPECT_EQ(recorded.connects, 0);
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// A sheet with problems as V4 that reads cleanly as V3 (only its NTP row, which V3 reads and
// whose translator gives no text): the message pane names the other version. A cell's U+202E
// is shown escaped, so it cannot turn the line around.
TEST_F(WindowCheckSheet, NamesTheOtherTemplateAndEscapesFormatCharacters) {
  Grid grid(200, Row(6));
  grid[76][4] = "SIP;reboot\u202e";  // E77: the V4 VoIP provider name; no row of V3
  grid[103][4] = "ntp.example.net";  // E104: V3's NTP row
  open(grid);
  const std::string sheet_file = folder + "/customer.csv";
  std::ofstream(sheet_file) << "VoIP\n";
  fill_sheet_address(QString::fromStdString(sheet_file));
  check_sheet();

  const std::string messages = message_pane().toStdString();
  EXPECT_THAT(messages, HasSubstr("\nThe sheet reads without problems as Best Practice V3; Best "
                                  "Practice V4 was chosen.\n"));
  EXPECT_THAT(messages, HasSubstr("--ProfName SIP;reboot\\u202e"));
  EXPECT_THAT(messages, Not(HasSubstr("\u202e")));
}

}  // namespace
}  // namespace cpe
