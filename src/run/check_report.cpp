#include "run/check_report.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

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
                         std::string_view answer, const std::vector<ValueSource>& sources) {
  lines.push_back("  " + command);
  while (answer.ends_with('\n') || answer.ends_with('\r')) answer.remove_suffix(1);
  lines.push_back(kAnswerIndent + std::string(answer));
  for (const ValueSource& source : sources) lines.push_back(kCellIndent + describe(source));
}

void add_item(std::vector<std::string>& lines, const SheetProblem& item) {
  if (item.answer.empty()) {
    add_with_sources(lines, item.text, item.sources);
  } else {
    add_refused_command(lines, item.text, item.answer, item.sources);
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
    add_refused_command(lines, note->command, note->answer, note->sources);
    flush();
  }
  line("Totals: " + count_of(explanation.commands().size(), "command", "commands") + ", " +
       count_of(static_cast<std::size_t>(check.problems), "problem", "problems") + ", " +
       count_of(warning_count, "warning", "warnings") + ", " +
       std::to_string(not_accepted.size()) + " not accepted");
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

using ordered_json = nlohmann::ordered_json;

ordered_json text_or_null(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

// The entries of the report's lists, one function each.
ordered_json command_entry(const ExplainedCommand& command) {
  ordered_json entry;
  entry["command"] = command.refusal ? ordered_json(nullptr) : ordered_json(command.command);
  entry["refused"] =
      command.refusal ? ordered_json(command.refusal->line) : ordered_json(nullptr);
  entry["not_accepted"] = text_or_null(command.not_accepted);
  entry["sources"] = sources_json(command.sources);
  return entry;
}

ordered_json item_entry(const SheetProblem& item) {
  return ordered_json{{"text", item.text},
                      {"answer", text_or_null(item.answer)},
                      {"sources", sources_json(item.sources)}};
}

ordered_json warning_entry(const ExplainedNote& note) {
  return ordered_json{
      {"text", note.text}, {"answer", nullptr}, {"sources", sources_json(note.sources)}};
}

ordered_json not_accepted_entry(const ExplainedNote& note) {
  return ordered_json{
      {"command", note.command}, {"answer", note.answer}, {"sources", sources_json(note.sources)}};
}

// Writes the document as nlohmann's dump(2) lays it out, one entry of a list at a time, so only
// one entry is ever held as JSON. Sheet and router texts are UTF-8 by the time they get here; a
// stray byte must not end the report. Everything outside ASCII is written as \u escapes: a C1
// control from a cell (U+009B, a terminal's CSI) must not reach a terminal the document is
// printed on.
class StreamedJson {
 public:
  explicit StreamedJson(std::ostream& out) : out_(out) {}

  // `value` at nesting `depth` (its first line already indented), as dump(2) writes it there.
  void value(const ordered_json& value, std::size_t depth) {
    const std::string text =
        value.dump(2, ' ', true, ordered_json::error_handler_t::replace);
    const std::string indent(2 * depth, ' ');
    std::size_t from = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
      out_.write(text.data() + from, static_cast<std::streamsize>(nl + 1 - from));
      out_ << indent;
      from = nl + 1;
    }
    out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
  }

  // `"key": ` on a line of its own at `depth`, after a "," when it is not the first.
  void key(std::string_view key, std::size_t depth, bool first) {
    out_ << (first ? "\n" : ",\n") << std::string(2 * depth, ' ')
         << ordered_json(std::string(key)).dump(-1, ' ', true) << ": ";
  }

  // A list of `count` entries at `depth`, entry i made by `entry(i)` when it is written.
  template <typename Entry>
  void list(std::size_t count, std::size_t depth, const Entry& entry) {
    if (count == 0) {
      out_ << "[]";
      return;
    }
    out_ << '[';
    for (std::size_t i = 0; i < count; ++i) {
      out_ << (i == 0 ? "\n" : ",\n") << std::string(2 * (depth + 1), ' ');
      value(entry(i), depth + 1);
    }
    out_ << '\n' << std::string(2 * depth, ' ') << ']';
  }


 private:
  std::ostream& out_;
};

}  // namespace

void write_check_report_json(std::ostream& out, const RunExplanation& explanation,
                             const SheetCheck& check, const std::string& practice,
                             const std::string& device) {
  const std::vector<ExplainedCommand>& commands = explanation.commands();
  // Where each section's commands begin.
  std::vector<std::size_t> section_starts;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (section_starts.empty() || commands[i].section != commands[section_starts.back()].section) {
      section_starts.push_back(i);
    }
  }
  const std::vector<const ExplainedNote*> warnings = warning_notes(explanation);
  const std::vector<const ExplainedNote*> not_accepted =
      notes_of(explanation, NoteKind::not_accepted);
  const std::size_t warning_count = warnings.size() + check.doubts.size();

  StreamedJson json(out);
  const auto indent = [](std::size_t depth) { return std::string(2 * depth, ' '); };
  out << '{';
  json.key("practice", 1, true);
  json.value(practice, 1);
  json.key("device", 1, false);
  json.value(device, 1);
  json.key("sections", 1, false);
  if (section_starts.empty()) {
    out << "[]";
  } else {
    out << '[';
    for (std::size_t s = 0; s < section_starts.size(); ++s) {
      const std::size_t begin = section_starts[s];
      const std::size_t end =
          s + 1 < section_starts.size() ? section_starts[s + 1] : commands.size();
      out << (s == 0 ? "\n" : ",\n") << indent(2) << '{';
      json.key("title", 3, true);
      json.value(commands[begin].section, 3);
      json.key("commands", 3, false);
      json.list(end - begin, 3, [&](std::size_t i) { return command_entry(commands[begin + i]); });
      out << '\n' << indent(2) << '}';
    }
    out << '\n' << indent(1) << ']';
  }
  json.key("problems", 1, false);
  json.list(check.items.size(), 1, [&](std::size_t i) { return item_entry(check.items[i]); });
  json.key("warnings", 1, false);
  json.list(warning_count, 1, [&](std::size_t i) {
    return i < warnings.size() ? warning_entry(*warnings[i])
                               : item_entry(check.doubts[i - warnings.size()]);
  });
  json.key("not_accepted", 1, false);
  json.list(not_accepted.size(), 1,
            [&](std::size_t i) { return not_accepted_entry(*not_accepted[i]); });
  json.key("totals", 1, false);
  json.value(ordered_json{{"commands", commands.size()},
                          {"problems", check.problems},
                          {"warnings", warning_count},
                          {"not_accepted", not_accepted.size()}},
             1);
  json.key("other_template_clean", 1, false);
  json.value(check.other_template_clean, 1);
  out << "\n}\n";
}


}  // namespace cpe
