// The operator port of a run in the window: every call from the run's thread is carried out on
// the window's thread while the run waits, so pane lines appear in the order issued and are shown
// before the run goes on, and the check box and the save dialog answer as of that moment.
#pragma once

#include <string>

#include "gui/run_observer.h"
#include "ports/ports.h"

namespace cpe {

class OperatorWindow;

class WindowOperator : public Operator {
 public:
  // `window` outlives every run that uses this operator (the window waits for its run).
  explicit WindowOperator(OperatorWindow& window);

  void insert_message(Pane pane, const std::string& text) override;
  bool is_checked_usergroup() override;
  std::string get_save_path() override;
  std::string save_path_after_failure(const std::string& reason) override;
  void progress(int step, int steps, const std::string& title) override;
  bool go_on_despite_sheet_problems(const std::string& question) override;
  // The run has entered `phase` (RunObserver's report, from the run's thread).
  void phase(RunPhase phase);

 private:
  // Runs `work` on the window's thread and returns when it is done; directly when called there.
  template <typename Work>
  void on_window_thread(Work&& work);
  // Runs `ask` (a dialog) on the window's thread once no question of the window (the stop
  // question) is open: two modal boxes at once would take each other's answers, and Enter meant
  // as "No" to the stop question must not accept the save dialog.
  template <typename Ask>
  void when_no_question_is_open(Ask&& ask);

  OperatorWindow& window_;
};

}  // namespace cpe
