// The emulator's SSH server gives back what it took when it cannot start.
#include "emulator/ssh_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <stdexcept>

namespace cpe {
namespace {

namespace fs = std::filesystem;

long open_descriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

// A port that is taken fails the start after the log file and the socket were opened: neither
// may stay open (a test process or a supervisor that retries would run out of descriptors).
TEST(EmulatorServerStart, AFailedStartLeavesNoDescriptorOpen) {
  EmulatorServerOptions first;
  EmulatorServer holder(first);
  const fs::path log = fs::path(::testing::TempDir()) / "emulator_start.log";
  EmulatorServerOptions taken;
  taken.port = holder.port();
  taken.log_path = log.string();
  const long before = open_descriptors();
  for (int i = 0; i < 20; ++i) {
    EXPECT_THROW(EmulatorServer{taken}, std::runtime_error);
  }
  EXPECT_EQ(open_descriptors(), before);
  fs::remove(log);
}

}  // namespace
}  // namespace cpe
