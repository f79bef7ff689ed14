#include "core/password_option.h"

#include <algorithm>
#include <vector>

#include "core/text_forms.h"

namespace cpe {
namespace {

constexpr std::string_view kEnDash = "\xE2\x80\x93";
constexpr std::string_view kEmDash = "\xE2\x80\x94";

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

bool begins_with_dash(std::string_view word) {
  return word.starts_with('-') || word.starts_with(kEnDash) || word.starts_with(kEmDash);
}

std::string without_dashes(std::string_view word) {
  std::string name;
  for (std::size_t i = 0; i < word.size();) {
    if (word[i] == '-') {
      ++i;
    } else if (word.substr(i).starts_with(kEnDash) || word.substr(i).starts_with(kEmDash)) {
      i += kEnDash.size();
    } else {
      name += word[i++];
    }
  }
  return name;
}

bool is_password_option(std::string_view argument) {
  const std::string_view typed = argument.substr(0, argument.find('='));
  if (!begins_with_dash(typed)) return false;
  const std::string name = text::lower(without_dashes(typed));
  if (name.empty()) return false;
  return name.find("pass") != std::string::npos || name.find("pw") != std::string::npos ||
         edit_distance(name, "password") <= 2;
}

}  // namespace cpe
