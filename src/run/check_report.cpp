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
const std::string& shown_command(const ExplainedCommand& command) {
  return command.refusal ? command.refusal->line : command.command;
}

void add_with_sources(std::vector<std::string>& lines, const std::string& text,
                      const std::vector<ValueSource>& sources) {
  // A router answer's own final line break would show as an empty line.
  std::string_view shown = text;
  while (shown.ends_with('\n') || shown.ends_with('\r')) shown.remove_suffix(1);
  lines.push_back("  " + std::string(shown));
  for (const ValueSource& source : sources) lines.push_back(kCellIndent + describe(source));
}

constexpr const char* kAnswerIndent = "    -> ";

// A command the model did not accept, and its answer on a line of its own below it.
void add_refused_command(std::vector<std::string>& lines, const std::string& command,
                         std::string_view answer, const std::vector<ValueSource>& sources,
                         bool refused_value_first) {
  lines.push_back("  " + command);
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

std::vector<const ExplainedNote*> notes_of(const RunExplanation& explanation, NoteKind kind) {
  std::vector<const ExplainedNote*> notes;
  for (const ExplainedNote& note : explanation.notes()) {
    if (note.kind == kind) notes.push_back(&note);
  }
  return notes;
}

// The translators' warnings, then the fates of values that went nowhere or turned around.
std::vector<const ExplainedNote*> warning_notes(const RunExplanation& explanation) {
  std::vector<const ExplainedNote*> notes = notes_of(explanation, NoteKind::warning);
  for (const ExplainedNote* fate : notes_of(explanation, NoteKind::value_fate)) {
    notes.push_back(fate);
  }
  return notes;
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
  std::string section;
  bool first = true;
  std::vector<std::string> lines;
  for (const ExplainedCommand& command : explanation.commands()) {
    if (command.section != section || first) {
      section = command.section;
      line(section);
      first = false;
    }
    lines.clear();
    add_with_sources(lines, shown_command(command), command.sources);
    for (const std::string& text : lines) line(text);
  }
}

void write_check_report_findings(const RunExplanation& explanation, const SheetCheck& check,
                                 const ReportLineSink& line) {
  const std::vector<const ExplainedNote*> warnings = warning_notes(explanation);
  const auto not_accepted = notes_of(explanation, NoteKind::not_accepted);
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
  const std::size_t warning_count = warnings.size() + check.doubts.size();
  line("Warnings: " + std::to_string(warning_count));
  for (const ExplainedNote* note : warnings) {
    add_with_sources(lines, note->text, note->sources);
    flush();
  }
  for (const SheetProblem& doubt : check.doubts) {
    add_item(lines, doubt);
    flush();
  }
  line("Not accepted by the built-in router model: " + std::to_string(not_accepted.size()));
  for (const ExplainedNote* note : not_accepted) {
    add_refused_command(lines, note->command, note->answer, note->sources,
                        note->refused_value_first);
    flush();
  }
  line("Totals: " + count_of(explanation.commands().size(), "command", "commands") + ", " +
       count_of(static_cast<std::size_t>(check.problems), "problem", "problems") + ", " +
       count_of(warning_count, "warning", "warnings") + ", " + std::to_string(not_accepted.size()) +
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
void write_command_entry(IndentedJson& json, const ExplainedCommand& command) {
  json.open_map();
  json.key("command");
  if (command.refusal) {
    json.null();
  } else {
    json.text(command.command);
  }
  json.key("refused");
  if (command.refusal) {
    json.text(command.refusal->line);
  } else {
    json.null();
  }
  json.key("not_accepted");
  json.text_or_null(command.not_accepted);
  json.key("sources");
  write_sources(json, command.sources);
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

void write_warning_entry(IndentedJson& json, const ExplainedNote& note) {
  json.open_map();
  json.key("text");
  json.text(note.text);
  json.key("answer");
  json.null();
  json.key("sources");
  write_sources(json, note.sources);
  json.close();
}

void write_not_accepted_entry(IndentedJson& json, const ExplainedNote& note) {
  json.open_map();
  json.key("command");
  json.text(note.command);
  json.key("answer");
  json.text(note.answer);
  json.key("culprit");
  json.text_or_null(culprit_cell(note.sources, note.refused_value_first));
  json.key("sources");
  write_sources(json, note.sources);
  json.close();
}

}  // namespace

void write_check_report_json(std::ostream& out, const RunExplanation& explanation,
                             const SheetCheck& check, const std::string& practice,
                             const std::string& device) {
  const std::vector<const ExplainedNote*> warnings = warning_notes(explanation);
  const std::vector<const ExplainedNote*> not_accepted =
      notes_of(explanation, NoteKind::not_accepted);
  const std::vector<ExplainedCommand>& commands = explanation.commands();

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
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i == 0 || commands[i].section != commands[i - 1].section) {
      if (i > 0) {
        json.close();  // the commands
        json.close();  // the section
      }
      json.open_map();
      json.key("title");
      json.text(commands[i].section);
      json.key("commands");
      json.open_list();
    }
    write_command_entry(json, commands[i]);
  }
  if (!commands.empty()) {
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
  for (const ExplainedNote* note : warnings) write_warning_entry(json, *note);
  for (const SheetProblem& doubt : check.doubts) write_item_entry(json, doubt);
  json.close();
  json.key("not_accepted");
  json.open_list();
  for (const ExplainedNote* note : not_accepted) write_not_accepted_entry(json, *note);
  json.close();
  json.key("totals");
  json.open_map();
  json.key("commands");
  json.number(commands.size());
  json.key("problems");
  json.number(static_cast<std::uint64_t>(check.problems));
  json.key("warnings");
  json.number(warnings.size() + check.doubts.size());
  json.key("not_accepted");
  json.number(not_accepted.size());
  json.close();
  json.key("other_template_clean");
  json.boolean(check.other_template_clean);
  json.close();
  out << '\n';
}

}  // namespace cpe
