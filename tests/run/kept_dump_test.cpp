#include "run/kept_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/atomic_write.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class KeptDump : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("cpe_kept_dump_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "transcripts");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(KeptDump, BesideTheTranscriptPrivateAndNeverOverAnotherFile) {
  const fs::path transcript = dir / "transcripts" / "20261224-101500-10.0.0.1-22.log";
  const std::string first = keep_dump("{\"a\":1}", transcript, "unused", dir / "state");
  EXPECT_EQ(first, (dir / "transcripts" / "20261224-101500-10.0.0.1-22.romd.json").string());
  EXPECT_EQ(read_file(first), "{\"a\":1}");
  EXPECT_EQ(fs::status(first).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const std::string second = keep_dump("{\"b\":2}", transcript, "unused", dir / "state");
  EXPECT_EQ(second, (dir / "transcripts" / "20261224-101500-10.0.0.1-22-1.romd.json").string());
  EXPECT_EQ(read_file(first), "{\"a\":1}");
  EXPECT_FALSE(fs::exists(dir / "state"));
}

TEST_F(KeptDump, InTheStateFolderWhenThereIsNoTranscriptOrItsFolderTakesNothing) {
  const fs::path state = dir / "state" / "cpe-configurator";
  const std::string without = keep_dump("x", {}, "dump-10.0.0.1-22", state);
  EXPECT_EQ(without, (state / "dump-10.0.0.1-22.romd.json").string());
  EXPECT_EQ(fs::status(state).permissions(), fs::perms::owner_all);

  const std::string refused = keep_dump("y", "/proc/transcripts/run.log", "unused", state);
  EXPECT_EQ(refused, (state / "run.romd.json").string());
  EXPECT_EQ(read_file(refused), "y");

  try {
    keep_dump("z", "/proc/transcripts/run.log", "unused", "/proc/state");
    ADD_FAILURE() << "kept in /proc";
  } catch (const FileWriteError& e) {
    EXPECT_THAT(e.what(), HasSubstr("/proc/transcripts"));
    EXPECT_THAT(e.what(), HasSubstr("/proc/state"));
  }
  EXPECT_THROW(keep_dump("z", {}, "dump", {}), FileWriteError);
}

TEST(StateFolder, XdgStateHomeThenHome) {
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string saved_state = old_state ? old_state : "";
  const std::string saved_home = old_home ? old_home : "";
  ::setenv("XDG_STATE_HOME", "/srv/state", 1);
  ::setenv("HOME", "/home/tech", 1);
  EXPECT_EQ(state_folder(), fs::path("/srv/state/cpe-configurator"));
  ::setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(state_folder(), fs::path("/home/tech/.local/state/cpe-configurator"));
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(state_folder(), fs::path("/home/tech/.local/state/cpe-configurator"));
  ::unsetenv("HOME");
  EXPECT_EQ(state_folder(), fs::path());
  if (old_state) ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace cpe
