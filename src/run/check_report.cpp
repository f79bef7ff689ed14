#include "run/check_report.h"

#include <nlohmann/json.hpp>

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

nlohmann::ordered_json culprit_json(const std::vector<ValueSource>& sources,
                                    bool refused_value_first) {
  if (!refused_value_first || sources.empty() || sources.front().cells.empty()) return nullptr;
  return cell_name(sources.front().cells.front());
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

CheckReport check_report(const RunExplanation& explanation, const SheetCheck& check) {
  CheckReport report;
  std::string section;
  for (const ExplainedCommand& command : explanation.commands()) {
    if (command.section != section || report.commands.empty()) {
      section = command.section;
      report.commands.push_back(section);
    }
    add_with_sources(report.commands, shown_command(command), command.sources);
  }

  const std::vector<const ExplainedNote*> warnings = warning_notes(explanation);
  const auto not_accepted = notes_of(explanation, NoteKind::not_accepted);
  std::vector<std::string>& out = report.findings;
  out.push_back("Problems: " + std::to_string(check.problems));
  for (const SheetProblem& problem : check.items) add_item(out, problem);
  if (!check.template_line.empty()) out.push_back(check.template_line);
  const std::size_t warning_count = warnings.size() + check.doubts.size();
  out.push_back("Warnings: " + std::to_string(warning_count));
  for (const ExplainedNote* note : warnings) add_with_sources(out, note->text, note->sources);
  for (const SheetProblem& doubt : check.doubts) add_item(out, doubt);
  out.push_back("Not accepted by the built-in router model: " +
                std::to_string(not_accepted.size()));
  for (const ExplainedNote* note : not_accepted) {
    add_refused_command(out, note->command, note->answer, note->sources, note->refused_value_first);
  }
  out.push_back("Totals: " + count_of(explanation.commands().size(), "command", "commands") + ", " +
                count_of(static_cast<std::size_t>(check.problems), "problem", "problems") + ", " +
                count_of(warning_count, "warning", "warnings") + ", " +
                std::to_string(not_accepted.size()) + " not accepted");
  return report;
}

std::string check_report_json(const RunExplanation& explanation, const SheetCheck& check,
                              const std::string& practice, const std::string& device) {
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (const ExplainedCommand& command : explanation.commands()) {
    if (sections.empty() || sections.back()["title"] != command.section) {
      sections.push_back(
          {{"title", command.section}, {"commands", nlohmann::ordered_json::array()}});
    }
    nlohmann::ordered_json entry;
    entry["command"] =
        command.refusal ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(command.command);
    entry["refused"] = command.refusal ? nlohmann::ordered_json(command.refusal->line)
                                       : nlohmann::ordered_json(nullptr);
    entry["not_accepted"] = command.not_accepted.empty()
                                ? nlohmann::ordered_json(nullptr)
                                : nlohmann::ordered_json(command.not_accepted);
    entry["sources"] = sources_json(command.sources);
    sections.back()["commands"].push_back(std::move(entry));
  }
  const auto item_json = [](const SheetProblem& item) {
    return nlohmann::ordered_json{
        {"text", item.text},
        {"answer", item.answer.empty() ? nlohmann::ordered_json(nullptr)
                                       : nlohmann::ordered_json(item.answer)},
        {"culprit", culprit_json(item.sources, item.refused_value_first)},
        {"sources", sources_json(item.sources)}};
  };
  nlohmann::ordered_json problems = nlohmann::ordered_json::array();
  for (const SheetProblem& problem : check.items) problems.push_back(item_json(problem));
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const ExplainedNote* note : warning_notes(explanation)) {
    warnings.push_back(
        {{"text", note->text}, {"answer", nullptr}, {"sources", sources_json(note->sources)}});
  }
  for (const SheetProblem& doubt : check.doubts) warnings.push_back(item_json(doubt));
  nlohmann::ordered_json not_accepted = nlohmann::ordered_json::array();
  for (const ExplainedNote* note : notes_of(explanation, NoteKind::not_accepted)) {
    not_accepted.push_back({{"command", note->command},
                            {"answer", note->answer},
                            {"culprit", culprit_json(note->sources, note->refused_value_first)},
                            {"sources", sources_json(note->sources)}});
  }
  nlohmann::ordered_json doc;
  doc["report_format"] = kReportFormat;
  doc["practice"] = practice;
  doc["device"] = device;
  doc["sections"] = std::move(sections);
  doc["problems"] = std::move(problems);
  const std::size_t warning_count = warnings.size();
  const std::size_t not_accepted_count = not_accepted.size();
  doc["warnings"] = std::move(warnings);
  doc["not_accepted"] = std::move(not_accepted);
  doc["totals"] = {{"commands", explanation.commands().size()},
                   {"problems", check.problems},
                   {"warnings", warning_count},
                   {"not_accepted", not_accepted_count}};
  doc["other_template_clean"] = check.other_template_clean;
  // Sheet and router texts are UTF-8 by the time they get here; a stray byte must not end the
  // report. Everything outside ASCII is written as \u escapes: a C1 control from a cell (U+009B,
  // a terminal's CSI) must not reach a terminal the document is printed on.
  return doc.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace cpe
