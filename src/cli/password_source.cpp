#include "cli/password_source.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "files/descriptor.h"
#include "secrets/secret_memory.h"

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

bool is_plain_variable_name(const std::string& name) {
  return !name.empty() && name.front() >= 'A' && name.front() <= 'Z' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
         });
}

std::string unset_variable_text(const std::string& name) {
  return is_plain_variable_name(name) ? "the password variable " + name + " is not set"
                                      : "the password variable given is not set";
}

void erase_from_environment(const std::string& name) {
  // getenv points into the environment block itself: the value is overwritten where it stands,
  // since unsetenv only takes the entry out of the list and leaves its bytes in memory.
  if (char* value = std::getenv(name.c_str())) explicit_bzero(value, std::strlen(value));
  ::unsetenv(name.c_str());
}

std::string password_from_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) throw PasswordError(unset_variable_text(name));
  std::string password = value;
  erase_from_environment(name);
  return password;
}

namespace {

constexpr const char* kAllowEmpty = " (give --allow-empty-password to log in without one)";

std::string seconds_text(std::chrono::milliseconds wait) {
  std::ostringstream text;
  text << static_cast<double>(wait.count()) / 1000.0;
  return text.str();
}

// Closes the descriptor it holds.
// Why a file of `status`'s kind is no source of a password, or nothing.
std::optional<std::string> file_kind_problem(const struct stat& status) {
  if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return "is a folder";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "is a device";
  return "is not a regular file, a pipe or a FIFO";
}

}  // namespace

std::string password_from_file(const std::string& path, std::chrono::milliseconds wait) {
  const std::string named = "the password file " + path;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw PasswordError("cannot read " + named + ": " + std::strerror(errno));
  }
  // Refused before it is opened: opening a device may already do something.
  if (const auto problem = file_kind_problem(status)) throw PasswordError(named + " " + *problem);
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) throw PasswordError("cannot read " + named + ": " + std::strerror(errno));
  // What was opened, which may not be what was looked at a moment before.
  if (::fstat(fd.get(), &status) != 0) {
    throw PasswordError("cannot read " + named + ": " + std::strerror(errno));
  }
  if (const auto problem = file_kind_problem(status)) throw PasswordError(named + " " + *problem);
  const bool pipe = S_ISFIFO(status.st_mode);

  // One byte more than kept: a first line that does not end within the bytes kept is refused.
  char buffer[kMaxPasswordFileBytes + 1];
  std::size_t length = 0;
  const auto fail = [&buffer](const std::string& reason) {
    explicit_bzero(buffer, sizeof buffer);
    throw PasswordError(reason);
  };
  const auto end = std::chrono::steady_clock::now() + wait;
  while (length < sizeof buffer && std::memchr(buffer, '\n', length) == nullptr) {
    if (pipe) {
      // A FIFO that no writer has opened yet reads as ended: poll tells a writer's data (or its
      // going) from none, and waits for it no longer than `wait`.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd ready{fd.get(), POLLIN, 0};
      const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) {
        fail("no password arrived from " + path + " within " + seconds_text(wait) + " s");
      }
    }
    const ssize_t n = ::read(fd.get(), buffer + length, sizeof buffer - length);
    if (n > 0) {
      length += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // the end of the file, or every writer of the pipe has gone
    } else if (errno != EINTR && errno != EAGAIN) {
      fail("cannot read " + named + ": " + std::strerror(errno));
    }
  }
  const char* line_end = static_cast<const char*>(std::memchr(buffer, '\n', length));
  if (!line_end && length > kMaxPasswordFileBytes) {
    fail(named + " has no line end within its first " + std::to_string(kMaxPasswordFileBytes) +
         " bytes: no password is that long");
  }
  std::string line;
  line.reserve(length);
  for (const char* at = buffer; at != (line_end ? line_end : buffer + length); ++at) {
    append_secret(line, *at);
  }
  explicit_bzero(buffer, sizeof buffer);
  strip_line_end(line);
  return line;
}

std::string empty_password_file_text(const std::string& path) {
  return "the password in " + path + " is empty" + kAllowEmpty;
}

std::string empty_password_variable_text(const std::string& name) {
  return (is_plain_variable_name(name) ? "the variable " + name
                                       : std::string("the variable given")) +
         " is empty" + kAllowEmpty;
}

std::string empty_password_prompt_text() {
  return std::string("the password typed is empty") + kAllowEmpty;
}

namespace {

// One line from `in`, the password's bytes never copied but into `line` (and wiped on the way).
// From the terminal the bytes are read from the descriptor one at a time: the stream's buffer
// would keep the typed line after it was used.
bool read_secret_line(std::istream& in, std::string& line) {
  line.reserve(128);
  if (&in == &std::cin) {
    for (;;) {
      char c = 0;
      const ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return !line.empty();
      if (c == '\n') return true;
      append_secret(line, c);
    }
  }
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    if (c == '\n') return true;
    append_secret(line, static_cast<char>(c));
  }
  return !line.empty();
}

}  // namespace

std::string password_from_prompt(std::istream& in, std::ostream& out, const std::string& prompt) {
  std::string line;
  {
    // Echo goes off before the prompt shows: a password typed as soon as the prompt appears is
    // neither echoed nor thrown away with the type-ahead when echo is switched.
    const EchoOff echo_off(&in == &std::cin);
    out << prompt << std::flush;
    const bool read = read_secret_line(in, line);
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
