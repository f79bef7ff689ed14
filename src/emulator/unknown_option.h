// What zyxel-emulator says of a command-line argument it does not know. The argument may be a
// password typed into the wrong option, so it is repeated only when it plainly is an option name.
#pragma once

#include <string>
#include <string_view>

namespace cpe {

// True for an option that may be a slip on the way to a password option: its name without
// dashes (ASCII, en or em) holds "pass" or "pw" (any case), or is within two edits of
// "password".
bool may_be_password_option(std::string_view argument);

// "unknown option --NAME" for a --NAME without "=" that may not be a password option, else
// "argument N is not a known option; it is not shown" (`position`: 1 for the first argument).
std::string unknown_option_message(std::string_view argument, int position);

}  // namespace cpe
