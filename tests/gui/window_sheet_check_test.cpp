// The sheet check in the window: a sheet whose values the run would refuse is listed before the
// router is cleared, and the operator's answer to the question decides; No is the safe default.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProgressBar>
#include <algorithm>

#include "core/command_refusal.h"
#include "run/configuration_run.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::WindowTest;

class WindowSheetCheck : public WindowTest {
 protected:
  // Every cell the run copies into a command holds a shell character.
  WindowServices services_with_a_bad_sheet() {
    WindowServices s = services();
    s.open_sheet = [this](const std::string&,
                          std::function<void(const std::string&)>) -> std::unique_ptr<Sheet> {
      auto sheet = std::make_unique<testing::FakeSheet>(recorded.events);
      Grid grid = testing::filled_sheet();
      for (auto& row : grid) row[4] = "x;reboot";
      sheet->grid = grid;
      return sheet;
    };
    s.router_model = [this](const DeviceProfile&) -> std::unique_ptr<Device> {
      return std::make_unique<testing::FakeDevice>(model_events);
    };
    return s;
  }

  void start(bool answer) {
    WindowDialogs d = dialogs();
    d.ask_clear_anyway = [this, answer](QWidget*, const QString& question) {
      questions.push_back(question.toStdString());
      return answer;
    };
    window = std::make_unique<OperatorWindow>(services_with_a_bad_sheet(), d);
    entry("raddress_entry")->setText("127.0.0.1");
    fill_sheet_address();
    run_button()->click();
    ASSERT_TRUE(wait_for_run_end());
  }

  bool router_received_a_command() const {
    return std::any_of(recorded.events.begin(), recorded.events.end(), [](const std::string& e) {
      return e.starts_with("exec ") || e.starts_with("detached ");
    });
  }

  testing::Events model_events;
  std::vector<std::string> questions;
};

TEST_F(WindowSheetCheck, NoStopsTheRunBeforeTheRouterIsCleared) {
  start(false);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_THAT(questions[0], StartsWith("The sheet has "));
  EXPECT_THAT(questions[0],
              HasSubstr(" problems (see the message pane). Clear the router and configure it "
                        "anyway?"));
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::sheet_problems);
  const std::string pane =
      without_run_headings(QString::fromStdString(before_transcript_line(message_pane())));
  EXPECT_THAT(pane, StartsWith("Sheet check: "));
  EXPECT_THAT(pane, HasSubstr(" problems; nothing has been sent to the router yet.\n" +
                              std::string(kUnsafeCharacterStart)));
  EXPECT_THAT(pane, ::testing::EndsWith(
                        "Run stopped: the sheet has problems; nothing was sent to the router\n"
                        "Mend the cells named above in the sheet and run again.\n"));
  EXPECT_FALSE(router_received_a_command());
  EXPECT_EQ(std::count(recorded.events.begin(), recorded.events.end(), "close"), 1);
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Run stopped");
  EXPECT_FALSE(model_events.empty()) << "the check ran against the model";
}

TEST_F(WindowSheetCheck, YesClearsAndConfiguresAndTheEndCountsTheProblems) {
  start(true);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed_with_problems);
  EXPECT_GT(window->last_result()->problems.refused, 0);
  EXPECT_TRUE(router_received_a_command());
  EXPECT_THAT(before_transcript_line(message_pane()),
              ::testing::EndsWith(" (see above) \n SSH Connection Closed\n"));
  EXPECT_THAT(message_pane().toStdString(), HasSubstr("Finished with ZyCLI, problems: "));
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Finished with problems");
}

TEST(SheetCheckQuestion, DefaultsToNo) {
  const WindowDialogs dialogs = standard_dialogs();
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  Qt::TextFormat format = Qt::AutoText;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&, poll] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      default_button = box->standardButton(box->defaultButton());
      format = box->textFormat();
      box->defaultButton()->click();
    }
  });
  poll->start(5);
  EXPECT_FALSE(dialogs.ask_clear_anyway(nullptr, "The sheet has 2 problems"));
  EXPECT_EQ(default_button, QMessageBox::No);
  EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace
}  // namespace cpe
