#include "core/section_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/run_state.h"
#include "core/value_fate.h"

namespace cpe {
namespace {

constexpr std::string_view kCommandStart = "cfg ";
constexpr std::string_view kCommandWord = "cfg";

bool is_mark(char c) { return c == kValueCommandMark || c == kValueOptionMark; }

bool needs_marks(std::string_view text) {
  if (text.find(kCommandWord) != std::string_view::npos) return true;
  if (text.find("--") != std::string_view::npos) return true;
  return std::any_of(text.begin(), text.end(), is_mark);
}

bool value_needs_marks(const Value& value) {
  if (!value.is_pair()) return needs_marks(value.text());
  return needs_marks(value.customer_value()) || needs_marks(value.comment());
}

Value with_marks(const Value& value) {
  if (!value.is_pair()) return Value(with_value_marks(value.text()));
  return Value(with_value_marks(value.customer_value()), with_value_marks(value.comment()));
}

// The sizes of the modules' warning lists, to tell which warnings one translator added.
using WarningLists = decltype(std::declval<const RunState&>().warning_lists());
using WarningCounts = std::array<std::size_t, std::tuple_size_v<WarningLists>>;

WarningCounts warning_counts(const RunState& state) {
  WarningCounts counts{};
  const auto lists = state.warning_lists();
  for (std::size_t i = 0; i < lists.size(); ++i) counts[i] = lists[i]->size();
  return counts;
}

std::vector<std::string> warnings_since(const RunState& state, const WarningCounts& before) {
  std::vector<std::string> added;
  const auto lists = state.warning_lists();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // A list only grows during assembly; the broadband list is emptied only between sections.
    for (std::size_t at = std::min(before[i], lists[i]->size()); at < lists[i]->size(); ++at) {
      added.push_back((*lists[i])[at]);
    }
  }
  return added;
}

}  // namespace

std::string with_value_marks(std::string text) {
  if (!needs_marks(text)) return text;
  std::string marked;
  marked.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = std::string_view(text).substr(i);
    if (is_mark(text[i])) {
      marked += kStrayMarkStandIn;
      continue;
    }
    marked += text[i];
    // Every "--" and every "cfg": a translator may split, trim or join the value, so where they
    // end up, and what stands beside them, is known only in the command as it is sent.
    if (rest.starts_with("--")) {
      marked += kValueOptionMark;
    } else if (rest.starts_with(kCommandWord)) {
      marked += text.substr(i + 1, kCommandWord.size() - 1);
      marked += kValueCommandMark;
      i += kCommandWord.size() - 1;
    }
  }
  return marked;
}

std::string without_value_marks(std::string_view text) {
  std::string plain(text);
  std::erase_if(plain, is_mark);
  return plain;
}

std::string set_section(std::string section, const ValueList& customer_configs,
                        TranslatorList functions, RunState& state, std::ostream& console,
                        SectionTrace* trace) {
  const auto stop = [&](std::size_t at) {
    console << "Index error in set section!\n";
    if (trace != nullptr) trace->cut_at = at;
    return section;
  };
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (i >= customer_configs.size()) return stop(i);
    const WarningCounts before = warning_counts(state);
    const std::optional<RunState> state_before =
        trace != nullptr && trace->with_fates ? std::optional<RunState>(state) : std::nullopt;
    try {
      const Value& value = customer_configs[i];
      const std::size_t begin = section.size();
      const std::string fragment = value_needs_marks(value) ? functions[i](with_marks(value), state)
                                                            : functions[i](value, state);
      section += fragment;
      if (trace != nullptr) {
        trace->fragments.push_back({i, begin, section.size(), warnings_since(state, before)});
        if (state_before) {
          trace->fragments.back().fate = value_fate(functions[i], value, *state_before, fragment);
        }
      }
    } catch (const IndexError&) {
      return stop(i);
    }
  }
  return section;
}

void for_each_command(std::string_view section,
                      const std::function<void(const std::string& command)>& each) {
  std::size_t piece_start = 0;
  bool first = true;
  std::string command;
  while (true) {
    const std::size_t at = section.find(kCommandStart, piece_start);
    const std::string_view piece = section.substr(piece_start, at - piece_start);
    command.assign(first ? std::string_view() : kCommandStart);
    command.append(piece);
    each(command);
    first = false;
    if (at == std::string_view::npos) break;
    piece_start = at + kCommandStart.size();
  }
}

std::vector<std::string> split_commands(std::string_view section) {
  std::vector<std::string> commands;
  for_each_command(section,
                   [&commands](const std::string& command) { commands.push_back(command); });
  return commands;
}

}  // namespace cpe
