// Cuts one "cfg <object> <verb> [positional] --Param value --Param value ..." command into its
// pieces, the way the router's command line reads it: a value runs until the next " --", so it
// may hold blanks; blanks around a value do not belong to it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cpe::router {

// A command the router refuses; what() is the reason, without the "Operation failed" framing.
class CommandRejected : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CfgCommand {
  std::string object;
  std::string verb;
  // Text between the verb and the first parameter ("cfg wan delete ETHWAN"), blanks trimmed.
  std::string positional;
  // In command order; a parameter may come more than once.
  std::vector<std::pair<std::string, std::string>> args;
};

// `command` starts with "cfg ". Throws CommandRejected for a missing object or verb, a parameter
// without a name, or text that is not a parameter where one is expected. Names and values are
// not checked against the objects here.
CfgCommand parse_cfg_command(std::string_view command);

// `text` without the blanks at both ends (only the space character).
std::string_view trim_blanks(std::string_view text);

}  // namespace cpe::router
