// Stopping a run from the window: the button reads "Stop" during a run and asks first, closing
// the window asks the same question, and a stop ends the run also while it waits for the Google
// sign-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "run/configuration_run.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using testing::WindowTest;

// A Google sheet that waits for a sign-in that never comes, as the consent flow waits: it polls
// the stop request and would give up only after a minute.
class SignInThatNeverComes : public Sheet {
 public:
  explicit SignInThatNeverComes(std::function<void(const std::string&)> tell)
      : tell_(std::move(tell)) {}
  void watch_for_stop(StopRequested stop_requested) override { stop_ = std::move(stop_requested); }
  void get_sheet_credentials() override {
    tell_("Please sign in to Google in the web browser");
    for (int i = 0; i < 3000; ++i) {
      if (stop_ && stop_()) throw RunCancelled();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the sign-in wait was not stopped");
  }
  Grid read_sheet_grid(const std::string&, const std::string&) override {
    return testing::filled_sheet();
  }

 private:
  std::function<void(const std::string&)> tell_;
  StopRequested stop_;
};

class WindowStop : public WindowTest {
 protected:
  void start() {
    window->show();
    entry("raddress_entry")->setText("127.0.0.1");
    fill_sheet_address();
    run_button()->click();
    ASSERT_TRUE(window->run_in_progress());
  }
  // Waits until the run configures its sections: the router has been cleared.
  bool wait_for_sections() {
    return testing::wait_until(
        [this] {
          return find<QProgressBar>("progress_bar")
              ->text()
              .contains(QString("/%1 ").arg(kRunSections));
        },
        10000);
  }
  QString progress() { return find<QProgressBar>("progress_bar")->text(); }
};

TEST_F(WindowStop, NoToTheStopQuestionLetsTheRunGoOnToItsEnd) {
  pace_scale = 0.01;
  make_window();
  start();
  EXPECT_EQ(run_button()->text(), "Stop");
  EXPECT_TRUE(run_button()->isEnabled());
  ASSERT_TRUE(wait_for_sections());

  stop_answer = false;
  run_button()->click();
  EXPECT_EQ(recorded.stop_questions, 1);
  EXPECT_EQ(recorded.stop_question, kStopQuestion);
  EXPECT_EQ(run_button()->text(), "Stop");
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_EQ(progress(), "Finished");
  EXPECT_EQ(recorded.quit_questions, 0);
}

TEST_F(WindowStop, YesToTheStopQuestionStopsTheRunAndTheButtonIsReadyAgain) {
  pace_scale = 1;  // the router's own pacing: the run would take a minute
  make_window();
  start();
  ASSERT_TRUE(wait_for_sections());

  stop_answer = true;
  run_button()->click();
  EXPECT_EQ(recorded.stop_question, kStopQuestion);
  EXPECT_EQ(run_button()->text(), "Stopping ...");
  EXPECT_FALSE(run_button()->isEnabled());
  ASSERT_TRUE(wait_for_run_end(10000));
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::cancelled);
  EXPECT_EQ(progress(), "Run stopped");
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("Run stopped: the run was stopped by the operator\n"));
  EXPECT_EQ(recorded.save_dialogs, 0);
  EXPECT_TRUE(window->isVisible()) << "a stop does not close the window";
  EXPECT_EQ(run_button()->text(), "Run Configurator");
  EXPECT_TRUE(run_button()->isEnabled());

  quit_answer = false;
  window->close();  // idle again: the idle question
  EXPECT_EQ(recorded.quit_questions, 1);
}

// A column that scrolls keeps its place when Stop, pressed with the keyboard, greys the button
// out and when the run ends.
TEST_F(WindowStop, TheLeftColumnKeepsItsPlaceWhenTheRunStopsAndEnds) {
  pace_scale = 1;
  make_window();
  window->setMinimumSize(0, 0);
  window->resize(800, 300);  // short enough for the column to scroll
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(testing::wait_until([this] { return window->size() == QSize(800, 300); }));
  auto* column = find<QScrollArea>("left_scroll");
  ASSERT_GT(column->verticalScrollBar()->maximum(), 0);
  column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
  const int place = column->verticalScrollBar()->value();
  QScrollBar* window_bar = find<QScrollArea>("frame_scroll")->verticalScrollBar();
  window_bar->setValue(window_bar->maximum());
  const int window_place = window_bar->value();
  start();
  ASSERT_TRUE(wait_for_sections());
  run_button()->setFocus();
  ASSERT_TRUE(run_button()->hasFocus());

  stop_answer = true;
  QTest::keyClick(run_button(), Qt::Key_Space);
  EXPECT_FALSE(run_button()->isEnabled());
  EXPECT_EQ(column->verticalScrollBar()->value(), place);
  EXPECT_EQ(window_bar->value(), window_place);
  ASSERT_TRUE(wait_for_run_end(10000));
  EXPECT_EQ(column->verticalScrollBar()->value(), place);
  EXPECT_EQ(window_bar->value(), window_place);
  EXPECT_TRUE(run_button()->hasFocus()) << "Enter starts the next run";
}

// While the stop question is open the run waits at its next command or pause, so the question
// stays true; No lets it go on, and the save dialog comes after the answer.
TEST_F(WindowStop, TheRunWaitsWhileTheStopQuestionIsOpen) {
  pace_scale = 0.01;
  std::atomic<int> execs{0};
  testing::Events device_events;  // the run's thread only
  WindowServices s = services();
  s.connect = [&execs, &device_events](const std::string&, const std::string&, const std::string&,
                                       const std::string&) -> std::unique_ptr<Device> {
    auto device = std::make_unique<testing::FakeDevice>(device_events);
    device->answer = [&execs](const std::string& command) {
      ++execs;
      return testing::answer_like_router(command);
    };
    return device;
  };
  QStringList order;
  int execs_when_asked = 0;
  int execs_after_thinking = 0;
  WindowDialogs d = dialogs();
  d.ask_stop = [&](QWidget*, const QString&) {
    order << "stop question";
    execs_when_asked = execs;
    QTest::qWait(400);  // the operator thinks
    execs_after_thinking = execs;
    order << "answered No";
    return false;
  };
  d.choose_save_path = [&](QWidget*) {
    order << "save dialog";
    return save_answer;
  };
  window = std::make_unique<OperatorWindow>(s, d);
  start();
  ASSERT_TRUE(wait_for_sections());
  run_button()->click();  // Stop, then No
  ASSERT_TRUE(wait_for_run_end());
  // At most the request under way when the question opened was answered.
  EXPECT_LE(execs_after_thinking, execs_when_asked + 1);
  EXPECT_EQ(order.join(", ").toStdString(), "stop question, answered No, save dialog");
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
}

// Stop pressed while connecting: behind "nothing has been sent yet" the run does not clear the
// router; after No it does, and goes on to its end.
TEST_F(WindowStop, TheRouterIsNotClearedBehindAnOpenQuestionBeforeClearing) {
  std::atomic<bool> cleared{false};
  std::atomic<bool> connected{false};
  testing::Events device_events;  // the run's thread only
  WindowServices s = services();
  s.connect = [&](const std::string&, const std::string&, const std::string&,
                  const std::string&) -> std::unique_ptr<Device> {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a slow router
    auto device = std::make_unique<testing::FakeDevice>(device_events);
    device->answer = [&cleared](const std::string& command) {
      if (command == "sys atcd") cleared = true;
      return testing::answer_like_router(command);
    };
    connected = true;
    return device;
  };
  bool cleared_while_asked = true;
  QString question;
  WindowDialogs d = dialogs();
  d.ask_stop = [&](QWidget*, const QString& text) {
    question = text;
    EXPECT_TRUE(testing::wait_until([&] { return connected.load(); }, 5000));
    QTest::qWait(300);
    cleared_while_asked = cleared;
    return false;
  };
  window = std::make_unique<OperatorWindow>(s, d);
  start();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(question, kStopQuestionBeforeClearing);
  EXPECT_FALSE(cleared_while_asked);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
}

// A run that ends while its stop question is open (here its connection fails) closes the
// question: it would ask about a run that is no more.
TEST_F(WindowStop, AQuestionAboutARunThatEndedClosesItself) {
  WindowServices s = services();
  s.connect = [](const std::string&, const std::string&, const std::string&,
                 const std::string&) -> std::unique_ptr<Device> {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    throw ConnectError("Connection refused");
  };
  bool closed = false;
  bool closed_by_itself = false;
  WindowDialogs d = dialogs();
  d.ask_stop = [&](QWidget*, const QString&) {
    closed_by_itself = testing::wait_until([&] { return closed; }, 5000);
    return false;
  };
  d.close_stop_question = [&](QWidget*) { closed = true; };
  window = std::make_unique<OperatorWindow>(s, d);
  start();
  run_button()->click();
  EXPECT_TRUE(closed_by_itself);
  EXPECT_FALSE(window->run_in_progress());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::connect_failed);
  EXPECT_EQ(run_button()->text(), "Run Configurator");
}

// The toolkit's box is closed by close_stop_question, with No.
TEST(StopQuestion, TheStandardBoxClosesWithNo) {
  QWidget parent;
  const WindowDialogs dialogs = standard_dialogs();
  QTimer::singleShot(100, [&] { dialogs.close_stop_question(&parent); });
  EXPECT_FALSE(dialogs.ask_stop(&parent, "Stop the run?"));
}

TEST_F(WindowStop, StopAndCloseDuringTheGoogleSignInAskBeforeClearingAndEndTheWait) {
  enum class How { button, close };
  for (const How how : {How::button, How::close}) {
    SCOPED_TRACE(how == How::button ? "Stop button" : "closing the window");
    recorded.stop_questions = 0;
    WindowServices s = services();
    s.open_sheet = [](const std::string&, std::function<void(const std::string&)> tell) {
      return std::make_unique<SignInThatNeverComes>(std::move(tell));
    };
    window = std::make_unique<OperatorWindow>(s, dialogs());
    start();
    ASSERT_TRUE(testing::wait_until([this] { return message_pane().contains("sign in"); }));

    stop_answer = true;
    if (how == How::button) {
      run_button()->click();
    } else {
      EXPECT_FALSE(window->close());
    }
    EXPECT_EQ(recorded.stop_questions, 1);
    // Closing says the window goes too.
    EXPECT_EQ(recorded.stop_question,
              how == How::button ? QString(kStopQuestionBeforeClearing)
                                 : QString(kCloseDuringRunQuestion) + "\n" + kNothingSentYet);
    // The sheet would wait a minute; the stop ends the wait at its next poll.
    ASSERT_TRUE(wait_for_run_end(10000));
    EXPECT_EQ(window->last_result()->outcome, RunOutcome::cancelled);
    EXPECT_EQ(window->isVisible(), how == How::button);
    EXPECT_EQ(recorded.quit_questions, 0);
  }
  EXPECT_THAT(recorded.events, ::testing::Not(::testing::Contains("exec sys atcd")));
}

}  // namespace
}  // namespace cpe
