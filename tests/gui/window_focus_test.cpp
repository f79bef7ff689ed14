// The keyboard focus where the hands are: on the Run button after every end of a run (Return
// starts the next), the Tab key through the column and the panes in reading order, a flooded
// answer cut in the pane, and a refusal of the router model that names its one cell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRegularExpression>
#include <QTest>
#include <fstream>

#include "gui/pane_cut.h"
#include "gui/services.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using testing::WindowTest;

class WindowFocus : public WindowTest {
 protected:
  void show_window() {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void fill_fields() {
    entry("raddress_entry")->setText("127.0.0.1");
    fill_sheet_address();
  }
};

enum class End { finished, connection_failed, stop_by_return, stop_by_click, question_closed };

struct EndCase {
  const char* name;
  End end;
};

TEST_F(WindowFocus, AfterEveryEndOfARunTheRunButtonHasTheFocusAndReturnStartsTheNext) {
  const EndCase cases[] = {{"finished", End::finished},
                           {"connection failed", End::connection_failed},
                           {"stopped with Return", End::stop_by_return},
                           {"stopped with a click", End::stop_by_click},
                           {"the stop question closed by itself", End::question_closed}};
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorded.connects = 0;
    WindowServices s = services();
    pace_scale = c.end == End::stop_by_return || c.end == End::stop_by_click ? 1 : 0;
    s.settings.pace_scale = pace_scale;
    if (c.end == End::connection_failed) {
      s.connect = [](const std::string&, const std::string&, const std::string&,
                     const std::string&) -> std::unique_ptr<Device> {
        throw ConnectError("connection refused");
      };
    }
    WindowDialogs d = dialogs();
    // The question stays open until the run ends and closes it (the window's own closing of it).
    bool closed_by_run = false;
    if (c.end == End::question_closed) {
      d.ask_stop = [this, &closed_by_run](QWidget*, const QString&) {
        testing::wait_until([this] { return window->last_result().has_value(); });
        closed_by_run = true;
        return false;
      };
      d.close_stop_question = [](QWidget*) {};
    }
    window = std::make_unique<OperatorWindow>(s, d);
    show_window();
    fill_fields();
    run_button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(run_button(), Qt::Key_Return);
    ASSERT_TRUE(window->run_in_progress() || window->last_result().has_value());
    switch (c.end) {
      case End::stop_by_return:
        stop_answer = true;
        QTest::keyClick(run_button(), Qt::Key_Return);
        break;
      case End::stop_by_click:
        stop_answer = true;
        // The focus was moved by the mouse to a pane before the click.
        find<QWidget>("log_window")->setFocus(Qt::MouseFocusReason);
        run_button()->click();
        break;
      case End::question_closed:
        run_button()->click();
        EXPECT_TRUE(closed_by_run);
        break;
      default:
        break;
    }
    ASSERT_TRUE(wait_for_run_end());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), run_button())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "none");
    EXPECT_TRUE(run_button()->hasFocus());
    // Return starts the next run.
    const int connects = recorded.connects;
    QTest::keyClick(run_button(), Qt::Key_Return);
    EXPECT_TRUE(window->run_in_progress() || recorded.connects > connects);
    if (window->run_in_progress() && pace_scale > 0) {
      stop_answer = true;
      run_button()->click();
    }
    ASSERT_TRUE(wait_for_run_end());
    window.reset();
  }
}

TEST_F(WindowFocus, ARefusedLoginPutsTheFocusOnTheUser) {
  WindowServices s = services();
  s.connect = [](const std::string&, const std::string&, const std::string&,
                 const std::string&) -> std::unique_ptr<Device> { throw LoginRefused("root"); };
  window = std::make_unique<OperatorWindow>(s, dialogs());
  show_window();
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  ASSERT_TRUE(window->last_result()->login_refused);
  EXPECT_EQ(QApplication::focusWidget(), entry("ruser_entry"));
}

TEST_F(WindowFocus, TabGoesThroughTheColumnThenTheButtonThenThePanes) {
  make_window();
  show_window();
  const std::vector<std::string> chain = {
      "defpractice", "defbox",         "raddress_entry", "ruser_entry",   "rpw_entry",
      "rport_entry", "saddress_entry", "spage_entry",    "check_userfix", "run_button",
      "log_window",  "message_window", "defpractice"};
  find<QWidget>("defpractice")->setFocus(Qt::TabFocusReason);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), chain[i]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), chain.back());
}

TEST_F(WindowFocus, APaneWithTheFocusDrawsAFrame) {
  make_window();
  show_window();
  for (const char* name : {"log_window", "message_window"}) {
    SCOPED_TRACE(name);
    auto* pane = find<QWidget>(name);
    run_button()->setFocus();
    const QImage plain = pane->grab().toImage();
    pane->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pane->hasFocus());
    const QImage focused = pane->grab().toImage();
    // The frame turns white all round: its left column of pixels, top to bottom.
    int white = 0;
    for (int y = 0; y < focused.height(); ++y) {
      if (focused.pixel(0, y) != plain.pixel(0, y) && qGray(focused.pixel(0, y)) > 230) ++white;
    }
    EXPECT_GT(white, focused.height() * 9 / 10);
  }
}

TEST_F(WindowFocus, AFloodedAnswerShowsTwentyLinesAndTheTranscriptKeepsItsShare) {
  std::string flood;
  while (flood.size() < 900000) flood += std::string(77, 'z') + "\n";
  WindowServices s = services();
  const auto connect = s.connect;
  s.connect = [connect, flood](const std::string& a, const std::string& p, const std::string& u,
                               const std::string& pw) {
    std::unique_ptr<Device> device = connect(a, p, u, pw);
    static_cast<testing::FakeDevice*>(device.get())->answer = [flood](const std::string& command) {
      if (command.starts_with("cfg wlan")) return flood;
      return testing::answer_like_router(command);
    };
    return device;
  };
  window = std::make_unique<OperatorWindow>(s, dialogs());
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  const QStringList lines = message_pane().split('\n');
  const qsizetype first = lines.indexOf(QRegularExpression("^cfg wlan .*zzzz$"));
  ASSERT_GE(first, 0) << message_pane().left(3000).toStdString();
  // The command and its answer in 20 lines, then the note on a line of its own.
  // (The answer's first line follows the command on its line, as the router's answers do.)
  EXPECT_THAT(lines.at(first + 20).toStdString(),
              ::testing::MatchesRegex("\\[[0-9]+ more bytes; the transcript keeps the first 64 "
                                      "KiB\\]"));
  EXPECT_TRUE(lines.at(first + 19).startsWith("zzzz"));
  EXPECT_FALSE(lines.at(first + 21).startsWith("zzzz"));
  EXPECT_LT(message_pane().size(), 40000) << "two flooded answers, each cut";
  EXPECT_THAT(message_pane().toStdString(), HasSubstr("Finished with ZyCLI, problems:"));
  // The transcript keeps what it kept before: 64 KiB of each answer, then what it left out.
  const std::vector<std::string> files = transcripts();
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files.front());
  const std::string transcript((std::istreambuf_iterator<char>(in)), {});
  EXPECT_THAT(transcript, HasSubstr(std::string(77, 'z')));
  EXPECT_THAT(transcript, HasSubstr(" bytes not kept]"));
}

TEST_F(WindowFocus, ARefusalOfTheRouterModelNamesItsOneCellInTheMessagePane) {
  WindowServices s = services();
  const std::string sheet = folder + "/customer.csv";
  {
    std::ifstream example(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
    std::ofstream out(sheet);
    int row = 0;
    for (std::string line; std::getline(example, line);) {
      if (++row == 67) line = ",Max clients,number/Zyxel default,Zyxel default,\"x,--Enable 0\",,";
      out << line << '\n';
    }
  }
  const WindowServices real = make_services(s.settings);
  s.open_sheet = real.open_sheet;
  s.router_model = real.router_model;
  window = std::make_unique<OperatorWindow>(s, dialogs());
  fill_fields();
  fill_sheet_address(QString::fromStdString(sheet));
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::sheet_problems);
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("\n  from E67  Max clients (refused value); E62  WMM APSD; E65  2.4 GHz "
                        "enabled; E66  Bandwidth\n"));
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("Run stopped: the sheet has problems; nothing was sent to the router\n"
                        "Mend the cells named above in the sheet and run again.\n"));
}

}  // namespace
}  // namespace cpe
