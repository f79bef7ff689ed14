#include "gui/window_operator.h"

#include <QMetaObject>
#include <QString>
#include <QThread>
#include <chrono>
#include <thread>
#include <utility>

#include "gui/operator_window.h"

namespace cpe {
namespace {

// How often a dialog of the run looks again whether the operator's question has been answered.
constexpr std::chrono::milliseconds kQuestionPoll{20};

}  // namespace

WindowOperator::WindowOperator(OperatorWindow& window) : window_(window) {}

template <typename Work>
void WindowOperator::on_window_thread(Work&& work) {
  if (QThread::currentThread() == window_.thread()) {
    work();
    return;
  }
  // Blocking: the run's thread waits here until the window's event loop has carried `work` out.
  QMetaObject::invokeMethod(&window_, std::forward<Work>(work), Qt::BlockingQueuedConnection);
}

void WindowOperator::insert_message(Pane pane, const std::string& text) {
  const QString line = QString::fromStdString(text);
  on_window_thread([this, pane, &line] { window_.insert_message(pane, line); });
}

bool WindowOperator::is_checked_usergroup() {
  bool checked = false;
  on_window_thread([this, &checked] { checked = window_.is_checked_usergroup(); });
  return checked;
}

template <typename Ask>
void WindowOperator::when_no_question_is_open(Ask&& ask) {
  if (QThread::currentThread() == window_.thread()) {
    ask();
    return;
  }
  while (true) {
    bool asked = false;
    on_window_thread([this, &ask, &asked] {
      if (window_.question_open()) return;
      ask();
      asked = true;
    });
    if (asked) return;
    std::this_thread::sleep_for(kQuestionPoll);
  }
}

std::string WindowOperator::get_save_path() {
  QString path;
  when_no_question_is_open([this, &path] { path = window_.get_save_path(); });
  return path.toStdString();
}

std::string WindowOperator::save_path_after_failure(const std::string& reason) {
  const QString text = QString::fromStdString(reason);
  QString path;
  when_no_question_is_open([this, &text, &path] { path = window_.save_path_after_failure(text); });
  return path.toStdString();
}

bool WindowOperator::go_on_despite_sheet_problems(const std::string& question) {
  const QString text = QString::fromStdString(question);
  bool go_on = false;
  when_no_question_is_open([this, &text, &go_on] { go_on = window_.ask_clear_anyway(text); });
  return go_on;
}

void WindowOperator::progress(int step, int steps, const std::string& title) {
  const QString text = QString::fromStdString(title);
  on_window_thread([this, step, steps, &text] { window_.show_progress(step, steps, text); });
}

void WindowOperator::phase(RunPhase phase) {
  on_window_thread([this, phase] { window_.show_phase(phase); });
}

}  // namespace cpe
