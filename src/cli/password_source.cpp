#include "cli/password_source.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace cpe {
namespace {

void strip_line_end(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// Switches terminal echo off for its lifetime.
class EchoOff {
 public:
  explicit EchoOff(bool wanted) {
    if (wanted && isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  bool active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::string password_from_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) throw PasswordError("the password variable " + name + " is not set");
  std::string password = value;
  ::unsetenv(name.c_str());
  return password;
}

std::string password_from_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw PasswordError("cannot read the password file " + path);
  std::string line;
  std::getline(in, line);
  strip_line_end(line);
  return line;
}

std::string password_from_prompt(std::istream& in, std::ostream& out, const std::string& prompt) {
  out << prompt << std::flush;
  std::string line;
  {
    const EchoOff echo_off(&in == &std::cin);
    if (!std::getline(in, line)) throw PasswordError("no password was entered");
    if (echo_off.active()) out << '\n';
  }
  strip_line_end(line);
  return line;
}

}  // namespace cpe
