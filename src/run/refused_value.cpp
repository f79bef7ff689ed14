#include "run/refused_value.h"

#include "core/section_text.h"
#include "ports/model_refusal.h"

namespace cpe {
namespace {

constexpr std::string_view kOptionStart = " --";

std::string_view trimmed(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  while (text.ends_with(' ')) text.remove_suffix(1);
  return text;
}

// The word from `at` up to the next blank.
std::string_view word_at(std::string_view text, std::size_t at) {
  const std::size_t blank = text.find(' ', at);
  return text.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
}

// The value the answer quotes before " for --": "x" of `wrong kind of value "x" for --Enable`.
std::optional<std::string> quoted_value(std::string_view answer) {
  const std::size_t for_option = answer.rfind("\" for --");
  if (for_option == std::string_view::npos) return std::nullopt;
  const std::size_t open = answer.find('"');
  if (open == std::string_view::npos || open >= for_option) return std::nullopt;
  return std::string(answer.substr(open + 1, for_option - open - 1));
}

struct Span {
  std::size_t begin;
  std::size_t end;
};

// The value behind each " --NAME" of `command` (as the router cuts parameters: from the blank
// after the name to the next " --"), blanks at its ends left out.
std::vector<Span> values_behind(std::string_view command, std::string_view option) {
  std::vector<Span> values;
  std::size_t start = command.find(kOptionStart);
  while (start != std::string_view::npos) {
    const std::size_t name_begin = start + kOptionStart.size();
    const std::size_t next = command.find(kOptionStart, name_begin);
    const std::string_view name = word_at(command, name_begin);
    const std::size_t piece_end = next == std::string_view::npos ? command.size() : next;
    if (without_value_marks(name) == option) {
      std::size_t begin = std::min(name_begin + name.size(), piece_end);
      std::size_t end = piece_end;
      while (begin < end && command[begin] == ' ') ++begin;
      while (end > begin && command[end - 1] == ' ') --end;
      values.push_back({begin, end});
    }
    start = next;
  }
  return values;
}

}  // namespace

std::optional<std::string> option_named_in(std::string_view answer) {
  if (!answer.starts_with(kModelRefusalStart)) return std::nullopt;
  const std::string_view reason = answer.substr(kModelRefusalStart.size());
  std::size_t name_at = std::string_view::npos;
  for (const std::string_view start :
       {std::string_view("unknown parameter --"), std::string_view("parameter --")}) {
    if (reason.starts_with(start)) {
      name_at = start.size();
      break;
    }
  }
  if (name_at == std::string_view::npos) {
    // A quoted value may hold " for --" itself: the option is named after the last one.
    constexpr std::string_view kForOption = "\" for --";
    const std::size_t at = reason.rfind(kForOption);
    if (at == std::string_view::npos) return std::nullopt;
    name_at = at + kForOption.size();
  }
  std::string_view name = word_at(reason, name_at);
  while (name.ends_with('\n') || name.ends_with('\r') || name.ends_with(':')) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::size_t> refused_value_source(std::string_view command,
                                                std::span<const ValueSource> sources,
                                                std::span<const FragmentPlace> places,
                                                std::string_view answer) {
  const std::optional<std::string> option = option_named_in(answer);
  if (!option) return std::nullopt;
  const std::vector<Span> values = values_behind(command, *option);
  if (values.empty()) return std::nullopt;
  // The model stops at the first parameter it refuses: the first one whose value is the one it
  // quotes, or the first one where it quotes none.
  Span value = values.front();
  if (const std::optional<std::string> quoted =
          quoted_value(answer.substr(kModelRefusalStart.size()))) {
    for (const Span& candidate : values) {
      if (without_value_marks(command.substr(candidate.begin, candidate.end - candidate.begin)) ==
          trimmed(*quoted)) {
        value = candidate;
        break;
      }
    }
  }
  if (value.begin >= value.end) return std::nullopt;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < sources.size() && i < places.size(); ++i) {
    if (places[i].end <= value.begin || places[i].begin >= value.end) continue;
    if (found && !(sources[*found] == sources[i])) return std::nullopt;  // two cells brought it
    if (!found) found = i;
  }
  return found;
}

std::vector<std::string> described_sources(const std::vector<ValueSource>& sources,
                                           bool refused_value_first) {
  std::vector<std::string> lines;
  for (const ValueSource& source : sources) {
    lines.push_back(describe(source));
    if (refused_value_first && lines.size() == 1) lines.back() += kRefusedValueMark;
  }
  return lines;
}

}  // namespace cpe
