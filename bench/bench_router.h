// What the run benchmarks share: zyxel-emulator started on a free loopback port, our SSH client's
// connect function, and an operator that keeps nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ports/ports.h"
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

class QuietOperator : public Operator {
 public:
  void insert_message(Pane, const std::string&) override {}
  bool is_checked_usergroup() override { return false; }
  std::string get_save_path() override { return {}; }
  void progress(int, int, const std::string&) override {}
  bool go_on_despite_sheet_problems(const std::string&) override { return false; }
};

}  // namespace cpe::bench
