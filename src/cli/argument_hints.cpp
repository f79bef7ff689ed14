#include "cli/argument_hints.h"

#include <algorithm>

#include "core/password_option.h"
#include "core/text_forms.h"

namespace cpe {
namespace {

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

// What each word of the command line is to the parser.
enum class Role {
  kOption,             // an option of the subcommand, or a help or version word before it
  kValue,              // the value of the option before it
  kSubcommand,         // the subcommand's name
  kPositional,         // one of the subcommand's positionals
  kNotSubcommand,      // the first plain word, which names no subcommand
  kUnknownOption,      // an option the subcommand does not have
  kPasswordOption,     // an unknown option that may be a try at the password
  kPasswordValue,      // the word after such an option
  kStray,              // a plain word beyond the positionals
  kAfterNotSubcommand  // anything after a word that names no subcommand
};

struct Walk {
  std::vector<Role> roles;  // one per argument
  const SubcommandWords* subcommand = nullptr;
};

Walk walk(const std::vector<std::string>& arguments,
          const std::vector<SubcommandWords>& subcommands) {
  Walk w;
  w.roles.resize(arguments.size(), Role::kStray);
  std::size_t positionals = 0;
  bool only_positionals = false;  // after "--"
  bool lost = false;              // after a word that names no subcommand
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (lost) {
      w.roles[i] = Role::kAfterNotSubcommand;
      continue;
    }
    const bool dashed = begins_with_dash(word) && word != "-" && !only_positionals;
    if (!dashed) {
      if (!w.subcommand) {
        w.subcommand = find_subcommand(subcommands, word);
        w.roles[i] = w.subcommand ? Role::kSubcommand : Role::kNotSubcommand;
        lost = !w.subcommand;
      } else {
        w.roles[i] = positionals < w.subcommand->positionals ? Role::kPositional : Role::kStray;
        ++positionals;
      }
      continue;
    }
    if (word == "--" && w.subcommand) {
      only_positionals = true;
      w.roles[i] = Role::kOption;
      continue;
    }
    const std::string_view name = option_name(word);
    const bool has_value = word.find('=') != std::string::npos;
    const OptionWord* option = nullptr;
    if (w.subcommand) {
      for (const OptionWord& o : w.subcommand->options) {
        if (o.name == name) option = &o;
      }
    } else if (name == "-h" || name == "--help" || name == "--version" || name == "-V") {
      w.roles[i] = Role::kOption;
      continue;
    }
    if (option) {
      w.roles[i] = Role::kOption;
      // Its value is the next word, whatever it looks like.
      if (option->takes_value && !has_value && i + 1 < arguments.size()) {
        w.roles[++i] = Role::kValue;
      }
      continue;
    }
    if (is_password_option(word)) {
      w.roles[i] = Role::kPasswordOption;
      // The word after it may be the password: never looked at, never shown.
      if (!has_value && i + 1 < arguments.size()) w.roles[++i] = Role::kPasswordValue;
      continue;
    }
    w.roles[i] = Role::kUnknownOption;
  }
  return w;
}

// The option a habit from ssh stands for: -p for the port ("-p 22").
std::optional<std::string> ssh_habit(std::string_view name, const std::vector<std::string>& known) {
  if (name == "-p" && std::find(known.begin(), known.end(), "--port") != known.end()) {
    return "--port";
  }
  return std::nullopt;
}

std::vector<std::string> known_options(const Walk& w) {
  std::vector<std::string> known;
  if (w.subcommand) {
    for (const OptionWord& o : w.subcommand->options) known.push_back(o.name);
  }
  return known;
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

std::vector<std::size_t> unexpected_arguments(const std::vector<std::string>& arguments,
                                              const std::vector<SubcommandWords>& subcommands) {
  const Walk w = walk(arguments, subcommands);
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < w.roles.size(); ++i) {
    switch (w.roles[i]) {
      case Role::kOption:
      case Role::kValue:
      case Role::kSubcommand:
      case Role::kPositional:
      case Role::kAfterNotSubcommand:
        break;
      case Role::kNotSubcommand:
      case Role::kUnknownOption:
      case Role::kPasswordOption:
      case Role::kPasswordValue:
      case Role::kStray:
        positions.push_back(i + 1);
        break;
    }
  }
  return positions;
}

bool holds_password_option(const std::vector<std::string>& arguments,
                           const std::vector<SubcommandWords>& subcommands) {
  const Walk w = walk(arguments, subcommands);
  return std::find(w.roles.begin(), w.roles.end(), Role::kPasswordOption) != w.roles.end();
}

std::string unexpected_argument_line(std::size_t position) {
  return "argument " + std::to_string(position) + " was not expected; it is not shown";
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

  const Walk w = walk(arguments, subcommands);
  const std::vector<std::string> known = known_options(w);
  bool password_hint_given = false;
  bool subcommand_seen = false;
  for (std::size_t i = 0; i < w.roles.size(); ++i) {
    const std::string position = "argument " + std::to_string(i + 1);
    switch (w.roles[i]) {
      case Role::kSubcommand:
        subcommand_seen = true;
        break;
      case Role::kNotSubcommand: {
        subcommand_seen = true;
        const auto near = closest_word(arguments[i], names);
        hints.push_back(position + " is not a subcommand" +
                        (near ? "; did you mean " + *near + "?" : " (" + listed + ")"));
        break;
      }
      case Role::kPasswordOption: {
        // A slip on the way to --password-env or --password-file names a variable or a file;
        // one on the way to --allow-empty-password names nothing.
        const auto near = closest_word(option_name(arguments[i]), known);
        if (near && (near->starts_with("--password-") || *near == "--allow-empty-password")) {
          hints.push_back(position + " is not an option of " + w.subcommand->name +
                          "; did you mean " + *near + "?");
        } else if (!password_hint_given) {
          hints.emplace_back(kPasswordHint);
          password_hint_given = true;
        }
        break;
      }
      case Role::kUnknownOption:
        if (const auto habit = ssh_habit(option_name(arguments[i]), known)) {
          hints.push_back(position + " is not an option of " + w.subcommand->name + "; use " +
                          *habit);
        } else if (w.subcommand) {
          const auto near = closest_word(option_name(arguments[i]), known);
          hints.push_back(position + " is not an option of " + w.subcommand->name +
                          (near ? "; did you mean " + *near + "?" : ""));
        }
        break;
      default:
        break;
    }
  }
  if (!subcommand_seen) hints.push_back("name what to do first: " + listed);
  return hints;
}

bool only_misspelt_options(const std::vector<std::string>& arguments,
                           const std::vector<SubcommandWords>& subcommands) {
  const Walk w = walk(arguments, subcommands);
  if (!w.subcommand) return false;
  const std::vector<std::string> known = known_options(w);
  // The command line as it would read with each misspelt option put right.
  std::vector<std::string> mended = arguments;
  bool misspelt = false;
  for (std::size_t i = 0; i < w.roles.size(); ++i) {
    if (w.roles[i] != Role::kUnknownOption) continue;
    const std::string_view name = option_name(arguments[i]);
    std::optional<std::string> near = ssh_habit(name, known);
    if (!near) near = closest_word(name, known);
    if (!near) return false;
    mended[i] = *near + arguments[i].substr(name.size());
    misspelt = true;
  }
  if (!misspelt) return false;
  const Walk again = walk(mended, subcommands);
  return std::all_of(again.roles.begin(), again.roles.end(), [](Role role) {
    return role == Role::kOption || role == Role::kValue || role == Role::kSubcommand ||
           role == Role::kPositional;
  });
}

}  // namespace cpe
