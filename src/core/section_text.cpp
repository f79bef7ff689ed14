#include "core/section_text.h"

namespace cpe {

std::string set_section(std::string section, const ValueList& customer_configs,
                        TranslatorList functions, RunState& state, std::ostream& console) {
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (i >= customer_configs.size()) {
      console << "Index error in set section!\n";
      return section;
    }
    try {
      section += functions[i](customer_configs[i], state);
    } catch (const IndexError&) {
      console << "Index error in set section!\n";
      return section;
    }
  }
  return section;
}

std::vector<std::string> split_commands(std::string_view section) {
  constexpr std::string_view kCommandStart = "cfg ";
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
