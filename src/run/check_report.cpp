#include "run/check_report.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "core/indented_json.h"
#include "run/refused_value.h"
#include "run/report_format.h"

namespace cpe {
namespace {

constexpr const char* kCellIndent = "      ";

// The command as shown: its REFUSED line when it was refused (so no over-long text is shown).
std::string_view shown_command(const RunExplanation& explanation, std::size_t i) {
  const CommandRefusal* refusal = explanation.command_refusal(i);
  return refusal != nullptr ? std::string_view(refusal->line) : explanation.command_text(i);
}

void add_with_sources(std::vector<std::string>& lines, std::string_view text,
                      const std::vector<ValueSource>& sources) {
  // A router answer's own final line break would show as an empty line.
  std::string_view shown = text;
  while (shown.ends_with('\n') || shown.ends_with('\r')) shown.remove_suffix(1);
  lines.push_back("  " + std::string(shown));
  for (const ValueSource& source : sources) lines.push_back(kCellIndent + describe(source));
}

constexpr const char* kAnswerIndent = "    -> ";

// A command the model did not accept, and its answer on a line of its own below it.
void add_refused_command(std::vector<std::string>& lines, std::string_view command,
                         std::string_view answer, const std::vector<ValueSource>& sources,
                         bool refused_value_first) {
  lines.push_back("  " + std::string(command));
  while (answer.ends_with('\n') || answer.ends_with('\r')) answer.remove_suffix(1);
  lines.push_back(kAnswerIndent + std::string(answer));
  for (const std::string& source : described_sources(sources, refused_value_first)) {
    lines.push_back(kCellIndent + source);
  }
}

void add_item(std::vector<std::string>& lines, const SheetProblem& item) {
  if (item.answer.empty()) {
    add_with_sources(lines, item.text, item.sources);
  } else {
    add_refused_command(lines, item.text, item.answer, item.sources, item.refused_value_first);
  }
}

// A doubt: a command the model did not take, as a problem of its kind shows (its answer below it,
// or its cells alone when the answer was empty).
void add_doubt(std::vector<std::string>& lines, const RunExplanation& explanation,
               std::size_t note) {
  const std::string_view answer = explanation.note_answer(note);
  if (answer.empty()) {
    add_with_sources(lines, explanation.note_command(note), explanation.note_sources(note));
  } else {
    add_refused_command(lines, explanation.note_command(note), answer,
                        explanation.note_sources(note), explanation.note_refused_value_first(note));
  }
}

// Calls `each` with the index of every note of `kind`, in the run's order.
template <typename Each>
void for_notes_of(const RunExplanation& explanation, NoteKind kind, const Each& each) {
  const std::size_t notes = explanation.notes().size();
  for (std::size_t i = 0; i < notes; ++i) {
    if (explanation.note_kind(i) == kind) each(i);
  }
}

std::size_t count_notes_of(const RunExplanation& explanation, NoteKind kind) {
  std::size_t n = 0;
  for_notes_of(explanation, kind, [&n](std::size_t) { ++n; });
  return n;
}

// The translators' warnings, then the fates of values that went nowhere or turned around.
template <typename Each>
void for_warning_notes(const RunExplanation& explanation, const Each& each) {
  for_notes_of(explanation, NoteKind::warning, each);
  for_notes_of(explanation, NoteKind::value_fate, each);
}

std::size_t count_warning_notes(const RunExplanation& explanation) {
  return count_notes_of(explanation, NoteKind::warning) +
         count_notes_of(explanation, NoteKind::value_fate);
}

std::string count_of(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

namespace {

// The cell of the value the model refused, or empty where no one cell brought it.
std::string culprit_cell(const std::vector<ValueSource>& sources, bool refused_value_first) {
  if (!refused_value_first || sources.empty() || sources.front().cells.empty()) return {};
  return cell_name(sources.front().cells.front());
}

}  // namespace

nlohmann::ordered_json culprit_json(const std::vector<ValueSource>& sources,
                                    bool refused_value_first) {
  const std::string cell = culprit_cell(sources, refused_value_first);
  return cell.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(cell);
}

nlohmann::ordered_json sources_json(const std::vector<ValueSource>& sources) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ValueSource& source : sources) {
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (const SheetCell& cell : source.cells) cells.push_back(cell_name(cell));
    list.push_back({{"cells", cells}, {"label", source.label}});
  }
  return list;
}

void write_check_report_commands(const RunExplanation& explanation, const ReportLineSink& line) {
  const std::string* section = nullptr;
  std::vector<std::string> lines;
  const std::size_t commands = explanation.commands().size();
  for (std::size_t i = 0; i < commands; ++i) {
    const std::string& title = explanation.command_section(i);
    if (section == nullptr || title != *section) {
      section = &title;
      line(title);
    }
    lines.clear();
    add_with_sources(lines, shown_command(explanation, i), explanation.command_sources(i));
    for (const std::string& text : lines) line(text);
  }
}

void write_check_report_findings(const RunExplanation& explanation, const SheetCheck& check,
                                 const ReportLineSink& line) {
  const std::size_t warnings = count_warning_notes(explanation);
  const std::size_t not_accepted = count_notes_of(explanation, NoteKind::not_accepted);
  // One finding's lines at a time.
  std::vector<std::string> lines;
  const auto flush = [&] {
    for (const std::string& text : lines) line(text);
    lines.clear();
  };
  line("Problems: " + std::to_string(check.problems));
  for (const SheetProblem& problem : check.items) {
    add_item(lines, problem);
    flush();
  }
  if (!check.template_line.empty()) line(check.template_line);
  const std::size_t warning_count = warnings + check.doubts.size();
  line("Warnings: " + std::to_string(warning_count));
  for_warning_notes(explanation, [&](std::size_t note) {
    add_with_sources(lines, explanation.note_text(note), explanation.note_sources(note));
    flush();
  });
  for (const std::size_t doubt : check.doubts) {
    add_doubt(lines, explanation, doubt);
    flush();
  }
  line("Not accepted by the built-in router model: " + std::to_string(not_accepted));
  for_notes_of(explanation, NoteKind::not_accepted, [&](std::size_t note) {
    add_refused_command(lines, explanation.note_command(note), explanation.note_answer(note),
                        explanation.note_sources(note), explanation.note_refused_value_first(note));
    flush();
  });
  line("Totals: " + count_of(explanation.commands().size(), "command", "commands") + ", " +
       count_of(static_cast<std::size_t>(check.problems), "problem", "problems") + ", " +
       count_of(warning_count, "warning", "warnings") + ", " + std::to_string(not_accepted) +
       " not accepted");
}

CheckReport check_report(const RunExplanation& explanation, const SheetCheck& check) {
  CheckReport report;
  write_check_report_commands(explanation,
                              [&](std::string_view line) { report.commands.emplace_back(line); });
  write_check_report_findings(explanation, check,
                              [&](std::string_view line) { report.findings.emplace_back(line); });
  return report;
}

namespace {

// Per source {"cells": ["E67", ...], "label": ...}.
void write_sources(IndentedJson& json, const std::vector<ValueSource>& sources) {
  json.open_list();
  for (const ValueSource& source : sources) {
    json.open_map();
    json.key("cells");
    json.open_list();
    for (const SheetCell& cell : source.cells) json.text(cell_name(cell));
    json.close();
    json.key("label");
    json.text(source.label);
    json.close();
  }
  json.close();
}

// The entries of the report's lists, one function each.
void write_command_entry(IndentedJson& json, const RunExplanation& explanation, std::size_t i,
                         std::string& not_accepted) {
  const CommandRefusal* refusal = explanation.command_refusal(i);
  json.open_map();
  json.key("command");
  if (refusal != nullptr) {
    json.null();
  } else {
    json.text(explanation.command_text(i));
  }
  json.key("refused");
  if (refusal != nullptr) {
    json.text(refusal->line);
  } else {
    json.null();
  }
  json.key("not_accepted");
  // The command and the answer as one line; null when the answer was the normal one.
  not_accepted.clear();
  if (const auto answer = explanation.command_answer(i)) {
    not_accepted.append(explanation.command_text(i));
    not_accepted.append(*answer);
  }
  json.text_or_null(not_accepted);
  json.key("sources");
  write_sources(json, explanation.command_sources(i));
  json.close();
}

void write_item_entry(IndentedJson& json, const SheetProblem& item) {
  json.open_map();
  json.key("text");
  json.text(item.text);
  json.key("answer");
  json.text_or_null(item.answer);
  json.key("culprit");
  json.text_or_null(culprit_cell(item.sources, item.refused_value_first));
  json.key("sources");
  write_sources(json, item.sources);
  json.close();
}

// A doubt, as write_item_entry writes a problem of its kind.
void write_doubt_entry(IndentedJson& json, const RunExplanation& explanation, std::size_t note) {
  const std::vector<ValueSource>& sources = explanation.note_sources(note);
  json.open_map();
  json.key("text");
  json.text(explanation.note_command(note));
  json.key("answer");
  json.text_or_null(explanation.note_answer(note));
  json.key("culprit");
  json.text_or_null(culprit_cell(sources, explanation.note_refused_value_first(note)));
  json.key("sources");
  write_sources(json, sources);
  json.close();
}

void write_warning_entry(IndentedJson& json, const RunExplanation& explanation, std::size_t note) {
  json.open_map();
  json.key("text");
  json.text(explanation.note_text(note));
  json.key("answer");
  json.null();
  json.key("sources");
  write_sources(json, explanation.note_sources(note));
  json.close();
}

void write_not_accepted_entry(IndentedJson& json, const RunExplanation& explanation,
                              std::size_t note) {
  const std::vector<ValueSource>& sources = explanation.note_sources(note);
  json.open_map();
  json.key("command");
  json.text(explanation.note_command(note));
  json.key("answer");
  json.text(explanation.note_answer(note));
  json.key("culprit");
  json.text_or_null(culprit_cell(sources, explanation.note_refused_value_first(note)));
  json.key("sources");
  write_sources(json, sources);
  json.close();
}

}  // namespace

void write_check_report_json(std::ostream& out, const RunExplanation& explanation,
                             const SheetCheck& check, const std::string& practice,
                             const std::string& device) {
  const std::size_t commands = explanation.commands().size();
  std::string not_accepted_line;

  IndentedJson json(out);
  json.open_map();
  json.key("report_format");
  json.number(kReportFormat);
  json.key("practice");
  json.text(practice);
  json.key("device");
  json.text(device);
  json.key("sections");
  json.open_list();
  for (std::size_t i = 0; i < commands; ++i) {
    if (i == 0 || explanation.command_section(i) != explanation.command_section(i - 1)) {
      if (i > 0) {
        json.close();  // the commands
        json.close();  // the section
      }
      json.open_map();
      json.key("title");
      json.text(explanation.command_section(i));
      json.key("commands");
      json.open_list();
    }
    write_command_entry(json, explanation, i, not_accepted_line);
  }
  if (commands > 0) {
    json.close();
    json.close();
  }
  json.close();
  json.key("problems");
  json.open_list();
  for (const SheetProblem& problem : check.items) write_item_entry(json, problem);
  json.close();
  json.key("warnings");
  json.open_list();
  for_warning_notes(explanation,
                    [&](std::size_t note) { write_warning_entry(json, explanation, note); });
  for (const std::size_t doubt : check.doubts) write_doubt_entry(json, explanation, doubt);
  json.close();
  json.key("not_accepted");
  json.open_list();
  for_notes_of(explanation, NoteKind::not_accepted,
               [&](std::size_t note) { write_not_accepted_entry(json, explanation, note); });
  json.close();
  json.key("totals");
  json.open_map();
  json.key("commands");
  json.number(commands);
  json.key("problems");
  json.number(static_cast<std::uint64_t>(check.problems));
  json.key("warnings");
  json.number(count_warning_notes(explanation) + check.doubts.size());
  json.key("not_accepted");
  json.number(count_notes_of(explanation, NoteKind::not_accepted));
  json.close();
  json.key("other_template_clean");
  json.boolean(check.other_template_clean);
  json.close();
  out << '\n';
}

}  // namespace cpe
