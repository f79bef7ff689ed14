#include "cli/terminal_operator.h"

#include <string_view>

#include "core/display_text.h"

namespace cpe {
namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kOrange = "\x1b[38;5;208m";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

TerminalOperator::TerminalOperator(std::ostream& out, TerminalStyle style, bool checked,
                                   std::string save_path, bool force)
    : out_(out),
      style_(style),
      checked_(checked),
      save_path_(std::move(save_path)),
      force_(force) {}

void TerminalOperator::insert_message(Pane pane, const std::string& text) {
  const MutexLock lock(mutex_);
  if (style_.keep_panes) (pane == Pane::log ? log_pane_ : message_pane_) += text + "\n";
  if (!style_.live || (style_.messages_only && pane == Pane::log)) return;
  const std::string_view mark = pane == Pane::log ? "" : "! ";
  // A text's own final line break (a router answer ends with one) would show as a blank line.
  std::string_view rest = text;
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (style_.colour) out_ << (pane == Pane::log ? kGreen : kOrange);
    out_ << mark << escaped_for_display(line);
    if (style_.colour) out_ << kReset;
    out_ << '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  out_.flush();
}

void TerminalOperator::print_note(const std::string& line) {
  if (!style_.live) return;
  const MutexLock lock(mutex_);
  out_ << escaped_for_display(line) << '\n';
  out_.flush();
}

void TerminalOperator::progress(int step, int steps, const std::string& title) {
  if (!style_.progress || style_.messages_only) return;
  const MutexLock lock(mutex_);
  out_ << "[" << step << "/" << steps << "] " << title << '\n';
  out_.flush();
}

std::string TerminalOperator::log_pane() const {
  const MutexLock lock(mutex_);
  return log_pane_;
}

std::string TerminalOperator::message_pane() const {
  const MutexLock lock(mutex_);
  return message_pane_;
}

}  // namespace cpe
