#include "core/section_text.h"

namespace cpe {
namespace {

constexpr std::string_view kCommandStart = "cfg ";

bool holds_command_start(const Value& value) {
  if (!value.is_pair()) return value.text().find(kCommandStart) != std::string::npos;
  return value.customer_value().find(kCommandStart) != std::string::npos ||
         value.comment().find(kCommandStart) != std::string::npos;
}

std::string marked(std::string text) {
  for (std::size_t at = text.find(kCommandStart); at != std::string::npos;
       at = text.find(kCommandStart, at + kCommandStart.size() + 1)) {
    text.insert(at + kCommandStart.size() - 1, 1, kValueCommandMark);
  }
  return text;
}

Value with_marked_command_starts(const Value& value) {
  if (!value.is_pair()) return Value(marked(value.text()));
  return Value(marked(value.customer_value()), marked(value.comment()));
}

}  // namespace

std::string set_section(std::string section, const ValueList& customer_configs,
                        TranslatorList functions, RunState& state, std::ostream& console) {
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (i >= customer_configs.size()) {
      console << "Index error in set section!\n";
      return section;
    }
    try {
      const Value& value = customer_configs[i];
      section += holds_command_start(value) ? functions[i](with_marked_command_starts(value), state)
                                            : functions[i](value, state);
    } catch (const IndexError&) {
      console << "Index error in set section!\n";
      return section;
    }
  }
  return section;
}

std::vector<std::string> split_commands(std::string_view section) {
  std::vector<std::string> commands;
  std::size_t piece_start = 0;
  bool first = true;
  while (true) {
    const std::size_t at = section.find(kCommandStart, piece_start);
    const std::string_view piece = section.substr(piece_start, at - piece_start);
    commands.push_back(first ? std::string(piece)
                             : std::string(kCommandStart) + std::string(piece));
    first = false;
    if (at == std::string_view::npos) break;
    piece_start = at + kCommandStart.size();
  }
  return commands;
}

}  // namespace cpe
