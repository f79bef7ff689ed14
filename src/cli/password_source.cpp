#include "cli/password_source.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

namespace cpe {
namespace {

void strip_line_end(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// The terminal's settings from before the prompt, for the signal handler below: a handler can
// reach nothing but static storage. Set only while an EchoOff is active.
termios saved_for_signal{};
volatile std::sig_atomic_t echo_is_off = 0;

constexpr int kPromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Ctrl-C (or another ending signal) at the prompt: echo back on and the prompt's line ended,
// then the signal's own end of the process, as the shell expects it.
extern "C" void restore_echo_and_end(int signal) {
  if (echo_is_off) tcsetattr(STDIN_FILENO, TCSANOW, &saved_for_signal);
  const char line_end = '\n';
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, &line_end, 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Switches terminal echo off for its lifetime, and puts it back also when a signal ends the
// process meanwhile.
class EchoOff {
 public:
  explicit EchoOff(bool wanted) {
    if (!wanted || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    saved_for_signal = saved_;
    struct sigaction action {};
    action.sa_handler = restore_echo_and_end;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kPromptSignals); ++i) {
      sigaction(kPromptSignals[i], &action, &previous_[i]);
    }
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    echo_is_off = 1;
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    if (!active_) {
      echo_is_off = 0;
      restore_handlers();
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (!active_) return;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    echo_is_off = 0;
    restore_handlers();
  }
  bool active() const { return active_; }

 private:
  void restore_handlers() {
    for (std::size_t i = 0; i < std::size(kPromptSignals); ++i) {
      sigaction(kPromptSignals[i], &previous_[i], nullptr);
    }
  }

  termios saved_{};
  struct sigaction previous_[std::size(kPromptSignals)]{};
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
  std::string line;
  {
    // Echo off first: whoever sees the prompt may type at once, and must not see the password.
    const EchoOff echo_off(&in == &std::cin);
    out << prompt << std::flush;
    const bool read = static_cast<bool>(std::getline(in, line));
    // The typed line end is not shown with echo off, and nothing is shown when the password
    // comes from a pipe: the prompt's line is ended here, whatever came.
    const bool echoed = &in == &std::cin && isatty(STDIN_FILENO) && !echo_off.active();
    if (!echoed) out << '\n' << std::flush;
    if (!read) throw PasswordError("no password was entered");
  }
  strip_line_end(line);
  return line;
}

}  // namespace cpe
