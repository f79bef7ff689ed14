// What the run benchmarks share: zyxel-emulator started on a free loopback port, our SSH client's
// connect function, and an operator that keeps nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ports/ports.h"
#include "run/silent_operator.h"
#include "ssh/ssh_device.h"
#include "support/child_process.h"

namespace cpe::bench {

inline constexpr const char* kPassword = "bench-password";

class BenchRouter {
 public:
  explicit BenchRouter(const std::string& model)
      : child_(std::vector<std::string>{ZYXEL_EMULATOR_PATH, "--listen", "127.0.0.1", "--port", "0",
                                        "--model", model},
               {std::string("ZYXEL_EMULATOR_PASSWORD=") + kPassword}, true) {}
  const std::string& port() const { return child_.first_line(); }

 private:
  testing::Child child_;
};

// Shows nothing: the benchmarks time the run, not its panes.
using QuietOperator = SilentOperator;

}  // namespace cpe::bench
