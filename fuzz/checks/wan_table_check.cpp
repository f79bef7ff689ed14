#include "fuzz/checks/wan_table_check.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "run/device_ops.h"

namespace cpe::fuzz {
namespace {

std::vector<std::string> reference_names(const std::string& answer) {
  static const std::regex kSeparator("\\s{2,}");
  std::vector<std::string> pieces;
  std::size_t piece_start = 0;
  for (auto match = std::sregex_iterator(answer.begin(), answer.end(), kSeparator);
       match != std::sregex_iterator(); ++match) {
    const auto at = static_cast<std::size_t>(match->position(0));
    pieces.push_back(answer.substr(piece_start, at - piece_start));
    piece_start = at + static_cast<std::size_t>(match->length(0));
  }
  pieces.push_back(answer.substr(piece_start));

  std::vector<std::string> names;
  for (std::size_t i = 1; i < pieces.size(); i += 10) names.push_back(pieces[i]);
  if (const auto heading = std::find(names.begin(), names.end(), "Name"); heading != names.end()) {
    names.erase(heading);
  }
  return names;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string listed(const std::vector<std::string>& names) {
  std::string out = "[";
  for (const std::string& name : names) out += (out.size() > 1 ? ", \"" : "\"") + name + "\"";
  return out + "]";
}

}  // namespace

Finding check_wan_table(std::string_view answer) {
  const std::vector<std::string> names = parse_interface_names(answer);
  for (const std::string& name : names) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
      if (is_space(name[i]) && is_space(name[i + 1])) {
        return "a name holds two white-space characters in a row: \"" + name + "\"";
      }
    }
  }
  if (answer.size() > kWanTableReferenceLimit) return std::nullopt;
  const std::vector<std::string> expected = reference_names(std::string(answer));
  if (names != expected) {
    return "parse_interface_names gave " + listed(names) + ", the rule gives " + listed(expected);
  }
  return std::nullopt;
}

}  // namespace cpe::fuzz
