// Hints for a command line the argument parser refused: the closest subcommand or option to a
// misspelt one, and the safe ways to give the router password to someone who tried --password.
// Works on the words as typed, so it never needs the parser's state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cpe {

struct OptionWord {
  std::string name;         // "--practice", "-h"
  bool takes_value = true;  // false for a flag
};

struct SubcommandWords {
  std::string name;  // "run"
  std::vector<OptionWord> options;
};

// The candidate nearest to `typed` by edit distance (a swap of two neighbours counts as one
// edit), when it is near enough to be a slip: at most a third of the typed length, 1 to 3 edits.
std::optional<std::string> closest_word(std::string_view typed,
                                        const std::vector<std::string>& candidates);

// True for what someone who wants to give the password on the command line types: --password,
// --password=TEXT, --pass, --passwd, --pw and whatever starts so, or is within two slips of the
// keyboard of --password (any case); never --password-env or --password-file.
bool is_password_option(std::string_view argument);

// The hint for trying the password on the command line.
inline constexpr std::string_view kPasswordHint =
    "the router password is never given on the command line, where other users of the machine "
    "can read it: use --password-env NAME (a variable that holds it), --password-file PATH (its "
    "first line), or neither to be asked for it without echo";

// One line per hint for `arguments` (argv without the program name): a missing or unknown
// subcommand with the closest one, each unknown option of the subcommand with the closest known
// one, and kPasswordHint for a password option. Values of options that take one are not taken
// for options.
std::vector<std::string> argument_hints(const std::vector<std::string>& arguments,
                                        const std::vector<SubcommandWords>& subcommands);

}  // namespace cpe
