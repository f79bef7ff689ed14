#include "emulator/unknown_option.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace cpe {
namespace {

// The letters of an option name: dashes of every kind dropped, ASCII letters lower-cased.
std::string bare_name(std::string_view argument) {
  static constexpr std::string_view kEnDash = "\xe2\x80\x93";
  static constexpr std::string_view kEmDash = "\xe2\x80\x94";
  std::string name;
  for (std::size_t i = 0; i < argument.size();) {
    const std::string_view rest = argument.substr(i);
    if (rest.starts_with(kEnDash) || rest.starts_with(kEmDash)) {
      i += kEnDash.size();
      continue;
    }
    const char c = argument[i++];
    if (c != '-') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool may_be_password_option(std::string_view argument) {
  const std::string name = bare_name(argument.substr(0, argument.find('=')));
  return name.find("pass") != std::string::npos || name.find("pw") != std::string::npos ||
         edit_distance(name, "password") <= 2;
}

std::string unknown_option_message(std::string_view argument, int position) {
  const bool plain_option = argument.starts_with("--") && argument.size() > 2 &&
                            argument.find('=') == std::string_view::npos;
  if (plain_option && !may_be_password_option(argument)) {
    return "unknown option " + std::string(argument);
  }
  return "argument " + std::to_string(position) + " is not a known option; it is not shown";
}

}  // namespace cpe
