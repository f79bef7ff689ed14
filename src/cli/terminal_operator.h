// The operator port for the command line: keeps both panes' texts as the window would hold them
// and, when live, prints each line as it comes (log lines plain, message lines marked "! "), its
// control characters escaped; the panes' texts stay exact.
#pragma once

#include <ostream>
#include <string>

#include "ports/ports.h"
#include "threads/mutex.h"

namespace cpe {

struct TerminalStyle {
  bool live = true;       // print lines as they come
  bool colour = false;    // green log lines, orange message lines (a terminal)
  bool progress = false;  // a line per section
  // Only the message pane's lines (the outcome, the problems, what ended the run): --quiet.
  bool messages_only = false;
  // Keep the panes' texts for log_pane() and message_pane(); false: a long run's lines are only
  // printed (a preview that prints no pane).
  bool keep_panes = true;
};

class TerminalOperator : public Operator {
 public:
  // `save_path` is what the save dialog answers (empty: cancelled); `checked` the privileges box;
  // `force` the answer to the sheet check's question (the command line's --force).
  TerminalOperator(std::ostream& out, TerminalStyle style, bool checked, std::string save_path,
                   bool force = false);

  void insert_message(Pane pane, const std::string& text) override;
  bool is_checked_usergroup() override { return checked_; }
  std::string get_save_path() override { return save_path_; }
  void progress(int step, int steps, const std::string& title) override;
  bool go_on_despite_sheet_problems(const std::string&) override { return force_; }

  // Prints `line` (escaped) among the live lines without adding it to a pane; nothing when not
  // live.
  void print_note(const std::string& line);

  // Every text appended, each followed by a line break (empty unless style.keep_panes).
  std::string log_pane() const;
  std::string message_pane() const;

 private:
  std::ostream& out_;
  TerminalStyle style_;
  bool checked_;
  std::string save_path_;
  bool force_;
  // The batch's workers print through one operator each, but the terminal is shared; the panes
  // are read after the run.
  mutable Mutex mutex_;
  std::string log_pane_ CPE_GUARDED_BY(mutex_);
  std::string message_pane_ CPE_GUARDED_BY(mutex_);
};

}  // namespace cpe
