#include "emulator/unknown_option.h"

#include "core/password_option.h"

namespace cpe {

std::string unknown_option_message(std::string_view argument, int position) {
  const bool plain_option = argument.starts_with("--") && argument.size() > 2 &&
                            argument.find('=') == std::string_view::npos;
  if (plain_option && !is_password_option(argument)) {
    return "unknown option " + std::string(argument);
  }
  return "argument " + std::to_string(position) + " is not a known option; it is not shown";
}

}  // namespace cpe
