// What a word on a command line may be a slip on the way to a password option: the one rule the
// configurator and the emulator share, so that neither ever repeats a word that may hold a
// password.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cpe {

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbouring characters each count one.
std::size_t edit_distance(std::string_view a, std::string_view b);

// True when `word` begins with a dash: the ASCII one, or the en or em dash that word processors
// put in its place.
bool begins_with_dash(std::string_view word);

// `word` without any of those dashes.
std::string without_dashes(std::string_view word);

// True for a word that may be a try at giving the password on the command line: it begins with a
// dash (ASCII, en or em dash) and its name (before any "="), without any of these dashes and in
// any case, holds "pass" or "pw" or is within two slips of the keyboard of "password"
// (--password=TEXT, -pw, --ssh-password, --passwrd, \u2014password). Neither the word after it
// nor its "=" value may ever be shown. Known options such as --password-env are matched too:
// callers look those up first.
bool is_password_option(std::string_view argument);

}  // namespace cpe
