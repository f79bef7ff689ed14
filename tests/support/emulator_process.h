// zyxel-emulator started by a test on a free loopback port, stopped when the test ends.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace cpe::testing {

inline constexpr const char* kEmulatorPassword = "emulator-test-password";

class EmulatorProcess {
 public:
  // `args` come after "--listen 127.0.0.1 --port 0"; the password goes in the environment.
  explicit EmulatorProcess(std::vector<std::string> args = {},
                           std::string password = kEmulatorPassword) {
    std::vector<std::string> argv = {ZYXEL_EMULATOR_PATH, "--listen", "127.0.0.1", "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    child_ = std::make_unique<Child>(
        argv, std::vector<std::string>{"ZYXEL_EMULATOR_PASSWORD=" + password}, true);
    port_ = child_->first_line();
    if (port_.empty()) throw std::runtime_error("zyxel-emulator printed no port");
  }

  const std::string& port() const { return port_; }
  // SIGTERM; the emulator's exit code (0 when it stopped cleanly).
  int stop() { return child_->stop(); }

 private:
  std::unique_ptr<Child> child_;
  std::string port_;
};

}  // namespace cpe::testing
