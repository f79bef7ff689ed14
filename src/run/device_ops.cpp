#include "run/device_ops.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/command_refusal.h"
#include "core/console_label.h"
#include "core/section_text.h"
#include "core/text_forms.h"
#include "core/utf8.h"

namespace cpe {
namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool is_normal_answer(std::string_view answer) {
  if (utf8_length(answer) == 20) return !answer.starts_with("Operation failed");
  return answer.find("Ethernet.Interface") != std::string_view::npos;
}

bool reports_failure(std::string_view answer) {
  const std::string lower = text::lower(answer);
  return lower.find("fail") != std::string::npos || lower.find("error") != std::string::npos;
}

void apply_section(std::string_view section, DeviceContext& ctx) {
  for_each_command(section, [&ctx](const std::string& command) {
    if (!command.empty()) apply_command(command, ctx);
  });
}

void apply_command(const std::string& command, DeviceContext& ctx) {
  if (const std::optional<CommandRefusal> refusal = refusal_of(command)) {
    if (ctx.explain != nullptr) ctx.explain->refused(command, *refusal);
    ctx.op.insert_message(Pane::message, refusal->line);
    ++ctx.problems.refused;
    return;
  }
  // A value's "--" inside a word ("a--b") still carries its mark.
  const std::string sent = without_value_marks(command);
  ctx.op.insert_message(Pane::log, sent);
  const std::string answer = ctx.device.exec(sent);
  if (is_normal_answer(answer)) {
    if (ctx.explain != nullptr) ctx.explain->sent(command, std::nullopt);
    ctx.op.insert_message(Pane::log, answer);
  } else {
    if (ctx.explain != nullptr) ctx.explain->sent(command, answer);
    ctx.op.insert_message(Pane::message, sent + answer);
    ++ctx.problems.rejected;
  }
  ctx.console << ConsoleLabel{"answer length"} << utf8_length(answer) << '\n';
  ctx.op.insert_message(Pane::log, "\n");
  ctx.pacer.pause(kCommandPause);
}

void save_romd(DeviceContext& ctx) {
  const std::string answer = ctx.device.exec("zycli save_default save romd");
  ctx.console << ConsoleLabel{"ROM-D save answer"} << answer << '\n';
  if (reports_failure(answer)) {
    std::string_view shown = answer;
    if (shown.ends_with('\n')) shown.remove_suffix(1);
    if (shown.ends_with('\r')) shown.remove_suffix(1);
    ctx.op.insert_message(Pane::message, "ROM-D save not confirmed: " + std::string(shown));
    ++ctx.problems.saves_not_confirmed;
  }
  ctx.pacer.pause(kSavePause);
}

void nuke(DeviceContext& ctx) {
  ctx.op.insert_message(Pane::log, "Clearing Configuration and ROM-D");
  ctx.device.exec("sys atcd");
  ctx.device.exec_detached("sys atcr reboot -f > /dev/null 2>&1 &");
}

std::vector<std::string> get_interfaces(DeviceContext& ctx) {
  return parse_interface_names(ctx.device.exec("cfg wan get"));
}

std::vector<std::string> parse_interface_names(std::string_view answer) {
  // Split at every run of two or more white-space characters, keeping empty pieces at the ends.
  std::vector<std::string> pieces;
  std::size_t piece_start = 0;
  std::size_t i = 0;
  while (i < answer.size()) {
    if (is_space(answer[i]) && i + 1 < answer.size() && is_space(answer[i + 1])) {
      std::size_t run_end = i;
      while (run_end < answer.size() && is_space(answer[run_end])) ++run_end;
      pieces.emplace_back(answer.substr(piece_start, i - piece_start));
      piece_start = run_end;
      i = run_end;
    } else {
      ++i;
    }
  }
  pieces.emplace_back(answer.substr(piece_start));

  std::vector<std::string> names;
  for (std::size_t at = 1; at < pieces.size(); at += 10) names.push_back(pieces[at]);
  if (const auto heading = std::find(names.begin(), names.end(), "Name"); heading != names.end()) {
    names.erase(heading);
  }
  return names;
}

}  // namespace cpe
