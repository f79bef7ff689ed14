#include "cli/argument_hints.h"

#include <algorithm>

#include "core/text_forms.h"

namespace cpe {
namespace {

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbouring characters each count one.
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

std::string_view option_name(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

const SubcommandWords* find_subcommand(const std::vector<SubcommandWords>& subcommands,
                                       std::string_view name) {
  for (const SubcommandWords& s : subcommands) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> closest_word(std::string_view typed,
                                        const std::vector<std::string>& candidates) {
  const std::size_t allowed = std::clamp<std::size_t>(typed.size() / 3, 1, 3);
  std::optional<std::string> best;
  std::size_t best_distance = allowed + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = edit_distance(text::lower(typed), text::lower(candidate));
    if (distance < best_distance) {
      best_distance = distance;
      best = candidate;
    }
  }
  return best;
}

bool is_password_option(std::string_view argument) {
  const std::string name = text::lower(option_name(argument));
  if (!name.starts_with("--")) return false;
  // The safe ways, and their slips of the keyboard, name a variable or a file, not the password.
  if (name.starts_with("--password-") || name.starts_with("--pasword-")) return false;
  if (name.starts_with("--pass") || name.starts_with("--pw")) return true;
  // A slip on the way to --password: the word after it is the password all the same, and the
  // parser's own message would quote it.
  return edit_distance(name, "--password") <= 2;
}

std::vector<std::string> argument_hints(const std::vector<std::string>& arguments,
                                        const std::vector<SubcommandWords>& subcommands) {
  std::vector<std::string> hints;
  std::vector<std::string> names;
  names.reserve(subcommands.size());
  for (const SubcommandWords& s : subcommands) names.push_back(s.name);
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }

  const auto first = std::find_if(arguments.begin(), arguments.end(),
                                  [](const std::string& a) { return !a.starts_with('-'); });
  if (first == arguments.end()) {
    hints.push_back("name what to do first: " + listed);
    return hints;
  }
  const SubcommandWords* subcommand = find_subcommand(subcommands, *first);
  if (!subcommand) {
    const auto near = closest_word(*first, names);
    hints.push_back("\"" + *first + "\" is not a subcommand" +
                    (near ? "; did you mean " + *near + "?" : " (" + listed + ")"));
    return hints;
  }

  std::vector<std::string> known;
  for (const OptionWord& o : subcommand->options) known.push_back(o.name);
  bool password_hint_given = false;
  for (auto it = first + 1; it != arguments.end(); ++it) {
    if (!it->starts_with('-') || *it == "-" || *it == "--") continue;
    const std::string_view name = option_name(*it);
    const auto option = std::find_if(subcommand->options.begin(), subcommand->options.end(),
                                     [&](const OptionWord& o) { return o.name == name; });
    if (option != subcommand->options.end()) {
      // Its value is the next word, whatever it looks like.
      if (option->takes_value && it->find('=') == std::string::npos && it + 1 != arguments.end()) {
        ++it;
      }
      continue;
    }
    if (is_password_option(*it)) {
      if (!password_hint_given) hints.emplace_back(kPasswordHint);
      password_hint_given = true;
      // The word after it is the password: never looked at, never shown.
      if (it->find('=') == std::string::npos && it + 1 != arguments.end()) ++it;
      continue;
    }
    const auto near = closest_word(name, known);
    hints.push_back(std::string(name) + " is not an option of " + subcommand->name +
                    (near ? "; did you mean " + *near + "?" : ""));
  }
  return hints;
}

}  // namespace cpe
