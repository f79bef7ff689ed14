// Hints for a command line the argument parser refused: the closest subcommand or option to a
// misspelt one, and the safe ways to give the router password to someone who tried --password.
// Works on the words as typed, so it never needs the parser's state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/password_option.h"

namespace cpe {

struct OptionWord {
  std::string name;         // "--practice", "-h"
  bool takes_value = true;  // false for a flag
};

struct SubcommandWords {
  std::string name;  // "run"
  std::vector<OptionWord> options;
  std::size_t positionals = 0;  // words it takes without an option ("batch": the jobs file)
};

// The candidate nearest to `typed` by edit distance (a swap of two neighbours counts as one
// edit), when it is near enough to be a slip: at most a third of the typed length, 1 to 3 edits.
std::optional<std::string> closest_word(std::string_view typed,
                                        const std::vector<std::string>& candidates);

// is_password_option (core/password_option.h) tells which words may hold a password.

// The positions of the words the parser has no place for, counted as the parser's error names
// them (1 is the subcommand's place: the first word after the program name): a word that is no
// option of the subcommand, a word beyond its positionals, and the word after an unknown
// password option. Their text is never shown: it may be the password.
std::vector<std::size_t> unexpected_arguments(const std::vector<std::string>& arguments,
                                              const std::vector<SubcommandWords>& subcommands);

// True when a word that is no option of the subcommand may be a password option: the parser's
// own message might then quote the word after it.
bool holds_password_option(const std::vector<std::string>& arguments,
                           const std::vector<SubcommandWords>& subcommands);

// "argument 7 was not expected; it is not shown"
std::string unexpected_argument_line(std::size_t position);

// The hint for trying the password on the command line.
inline constexpr std::string_view kPasswordHint =
    "the router password is never given on the command line, where other users of the machine "
    "can read it: use --password-env NAME (a variable that holds it), --password-file PATH (its "
    "first line), or neither to be asked for it without echo";

// One line per hint for `arguments` (argv without the program name): a missing or unknown
// subcommand with the closest one, each unknown option of the subcommand (named by its position)
// with the closest known one (ssh's -p: "use --port"), and kPasswordHint for a password option.
// Values of options that take one are not taken for options.
std::vector<std::string> argument_hints(const std::vector<std::string>& arguments,
                                        const std::vector<SubcommandWords>& subcommands);

// True when every fault of the command line is an option of the subcommand misspelt (one with a
// near option, see closest_word) or written as ssh writes it (-p for --port): put right, each word
// would have its place. Its hints then say all there is to say.
bool only_misspelt_options(const std::vector<std::string>& arguments,
                           const std::vector<SubcommandWords>& subcommands);

}  // namespace cpe
