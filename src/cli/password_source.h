// Where the command line takes the router password from: an environment variable, a file, or a
// prompt without echo. Never from the command line itself, where every user of the machine could
// read it.
#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace cpe {

class PasswordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value of variable `name`, which is then overwritten and removed from the environment so
// that no program started later, and nothing reading the process's memory, finds it there.
// Throws PasswordError (unset_variable_text) when it is not set.
std::string password_from_env(const std::string& name);

// Overwrites the value of variable `name` where the environment holds it, then removes it.
void erase_from_environment(const std::string& name);

// True for what reads as a variable name: capitals, digits and "_", a capital first.
bool is_plain_variable_name(const std::string& name);

// "the password variable NAME is not set", with the name only when it reads as a variable name
// (capitals, digits and "_", a capital first): what was typed there may be the password itself.
std::string unset_variable_text(const std::string& name);

// The first line of `path`, without its line end. Throws PasswordError when it cannot be read.
std::string password_from_file(const std::string& path);

// Asks on `out` and reads one line from `in`, with echo switched off when `in` is a terminal.
std::string password_from_prompt(std::istream& in, std::ostream& out, const std::string& prompt);

}  // namespace cpe
