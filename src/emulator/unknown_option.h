// What zyxel-emulator says of a command-line argument it does not know. The argument may be a
// password typed into the wrong option, so it is repeated only when it plainly is an option name
// (the rule of core/password_option.h).
#pragma once

#include <string>
#include <string_view>

namespace cpe {

// "unknown option --NAME" for a --NAME without "=" that may not be a password option, else
// "argument N is not a known option; it is not shown" (`position`: 1 for the first argument).
std::string unknown_option_message(std::string_view argument, int position);

}  // namespace cpe
