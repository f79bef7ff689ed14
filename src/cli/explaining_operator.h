// The operator of `preview --explain`: passes every call on to the terminal operator and prints,
// under each command line and under each REFUSED line or warning, the sheet cells it came from.
// The panes' texts stay exactly as without it; only the live lines gain the cells.
#pragma once

#include <string>
#include <vector>

#include "cli/terminal_operator.h"
#include "run/explanation.h"

namespace cpe {

class ExplainingOperator : public Operator {
 public:
  // `explanation` is the one the run reports to; both must outlive this operator.
  ExplainingOperator(TerminalOperator& shown, const RunExplanation& explanation);

  void insert_message(Pane pane, const std::string& text) override;
  bool is_checked_usergroup() override { return shown_.is_checked_usergroup(); }
  std::string get_save_path() override { return shown_.get_save_path(); }
  std::string save_path_after_failure(const std::string& reason) override {
    return shown_.save_path_after_failure(reason);
  }
  void progress(int step, int steps, const std::string& title) override {
    shown_.progress(step, steps, title);
  }
  bool go_on_despite_sheet_problems(const std::string& summary) override {
    return shown_.go_on_despite_sheet_problems(summary);
  }

 private:
  // The cells of a command or note; the first marked when it brought the value refused.
  void print_sources(const std::vector<ValueSource>& sources, bool refused_value_first = false);

  TerminalOperator& shown_;
  const RunExplanation& explanation_;
  std::vector<bool> note_shown_;   // by index into explanation_.notes()
  std::size_t first_unshown_ = 0;  // notes before it are all shown
};

}  // namespace cpe
