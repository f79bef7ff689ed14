// Where the command line takes the router password from: an environment variable, a file, or a
// prompt without echo. Never from the command line itself, where every user of the machine could
// read it.
#pragma once

#include <chrono>
#include <cstddef>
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

// The most a password file is read: no password is longer, and a device such as /dev/zero gives
// no more than this.
inline constexpr std::size_t kMaxPasswordFileBytes = 4096;

// How long a pipe or FIFO named by --password-file may take to give its password.
inline constexpr std::chrono::milliseconds kPasswordPipeWait{10'000};

// The first line of `path`, without its line end, from its first kMaxPasswordFileBytes. `path`
// is a regular file, a pipe or a FIFO (--password-file <(pass show router)); a FIFO is opened
// without waiting for a writer, and a pipe or FIFO that gives nothing within `wait` is refused
// ("no password arrived from PATH within 10 s"). Throws PasswordError for that, for a folder, a
// device or a socket, for a first line that does not end within the bytes read, and when it
// cannot be read. An empty line is given back as it is (empty_password_file_text).
std::string password_from_file(const std::string& path,
                               std::chrono::milliseconds wait = kPasswordPipeWait);

// The refusals of an empty password, which would send a login without one: "the password in PATH
// is empty (give --allow-empty-password to log in without one)", and the same for a variable
// (named only when it reads as a variable name) and for the prompt.
std::string empty_password_file_text(const std::string& path);
std::string empty_password_variable_text(const std::string& name);
std::string empty_password_prompt_text();

// Asks on `out` and reads one line from `in`, with echo switched off when `in` is a terminal.
std::string password_from_prompt(std::istream& in, std::ostream& out, const std::string& prompt);

}  // namespace cpe
