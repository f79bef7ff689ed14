// The run's calls into the window, made from another thread: carried out on the window's thread,
// in order, each done before the caller goes on.
#include "gui/window_operator.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>

#include "run/run_sections.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;

TEST_F(WindowTest, LinesFromAnotherThreadAreShownInOrderBeforeTheCallReturns) {
  make_window();
  auto* log = find<QPlainTextEdit>("log_window");
  auto* message = find<QPlainTextEdit>("message_window");
  std::atomic<int> shown{0};
  std::atomic<bool> off_thread{false};
  const auto count_on_window_thread = [&] {
    if (QThread::currentThread() != window->thread()) off_thread = true;
    ++shown;
  };
  QObject::connect(log, &QPlainTextEdit::textChanged, count_on_window_thread);
  QObject::connect(message, &QPlainTextEdit::textChanged, count_on_window_thread);

  WindowOperator op(*window);
  std::atomic<int> not_yet_shown{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      op.insert_message(i % 2 ? Pane::message : Pane::log, "line " + std::to_string(i));
      if (shown.load() != i + 1) ++not_yet_shown;
    }
    done = true;
  });
  ASSERT_TRUE(testing::wait_until([&] { return done.load(); }, 10000));
  worker.join();

  EXPECT_EQ(not_yet_shown, 0);
  EXPECT_FALSE(off_thread);
  QString expected_log, expected_message;
  for (int i = 0; i < 50; ++i)
    (i % 2 ? expected_message : expected_log) += QString("line %1\n").arg(i);
  EXPECT_EQ(log_pane(), expected_log);
  EXPECT_EQ(message_pane(), expected_message);
}

TEST_F(WindowTest, CheckBoxAndSaveDialogAnswerTheCallerAsOfThatMoment) {
  make_window();
  WindowOperator op(*window);
  auto* check = find<QCheckBox>("check_userfix");
  bool dialog_on_window_thread = false;
  on_save_dialog = [&] { dialog_on_window_thread = QThread::currentThread() == window->thread(); };
  save_answer = "/tmp/dump é.json";

  bool first = true, second = false;
  std::string path;
  std::atomic<int> step{0};
  std::thread worker([&] {
    first = op.is_checked_usergroup();
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    second = op.is_checked_usergroup();
    path = op.get_save_path();
    op.progress(7, 13, "WiFi");
    step = 3;
  });
  ASSERT_TRUE(testing::wait_until([&] { return step.load() == 1; }, 5000));
  check->setChecked(true);
  step = 2;
  ASSERT_TRUE(testing::wait_until([&] { return step.load() == 3; }, 5000));
  worker.join();

  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(path, "/tmp/dump é.json");
  EXPECT_TRUE(dialog_on_window_thread);
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), QString("7/%1 WiFi").arg(kRunSections));
}

TEST_F(WindowTest, CallsOnTheWindowThreadItselfAreCarriedOutDirectly) {
  make_window();
  WindowOperator op(*window);
  op.insert_message(Pane::message, "REQUIRED FIELD: Port must be set");
  EXPECT_EQ(message_pane(), "REQUIRED FIELD: Port must be set\n");
  EXPECT_EQ(QString::fromStdString(op.get_save_path()), save_answer);
}

}  // namespace
}  // namespace cpe
