#include "files/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace cpe {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cpe_atomic_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(AtomicWrite, CreatesAndReplacesWholeFiles) {
  const fs::path target = dir_ / "config.json";
  write_file_atomically(target, "{\n  \"a\":1\n}");
  EXPECT_EQ(read(target), "{\n  \"a\":1\n}");
  write_file_atomically(target, "{}");
  EXPECT_EQ(read(target), "{}");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST_F(AtomicWrite, OwnerOnlyFilesAreMode0600) {
  const fs::path target = dir_ / "token.json";
  write_file_atomically(target, "secret", FileAccess::owner_only);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicWrite, FailureKeepsTheEarlierFile) {
  // A name of the longest length a folder allows: the file can exist, but no temporary name
  // beside it fits, so the write fails whatever the process may do (root included).
  const fs::path target = dir_ / std::string(255, 'd');
  { std::ofstream(target) << "earlier"; }
  ASSERT_EQ(read(target), "earlier");
  EXPECT_THROW(write_file_atomically(target, "later"), FileWriteError);
  EXPECT_EQ(read(target), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicWrite, TargetThatIsADirectoryIsAnErrorAndLeavesNothing) {
  const fs::path target = dir_ / "taken";
  fs::create_directories(target / "inside");
  try {
    write_file_atomically(target, "x");
    ADD_FAILURE() << "wrote over a directory";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The process's umask as the kernel reports it, read without changing it.
std::string umask_seen() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Umask:", 0) == 0) return line;
  }
  return "";
}

TEST_F(AtomicWrite, NormalFilesTakeTheUmaskWhichIsNeverChanged) {
  const mode_t old_mask = ::umask(027);
  const std::string expected = umask_seen();
  ASSERT_EQ(expected, "Umask:\t0027");
  // Another thread (a transcript being created) must never see the umask cleared.
  std::atomic<bool> writing{true};
  std::atomic<int> changed{0};
  std::thread watcher([&] {
    while (writing) {
      if (umask_seen() != expected) ++changed;
    }
  });
  for (int i = 0; i < 300; ++i) write_file_atomically(dir_ / "config.json", "{}");
  writing = false;
  watcher.join();
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "config.json").c_str(), &st), 0);
  ::umask(old_mask);
  EXPECT_EQ(changed, 0) << "the umask was changed while the file was written";
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicWrite, OwnerOnlyEvenUnderAUmaskThatTakesTheOwnersBits) {
  const mode_t old_mask = ::umask(0277);
  write_file_atomically(dir_ / "token.json", "secret", FileAccess::owner_only);
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "token.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// What a save that was killed before its rename leaves behind is removed at the next save of the
// same file; nothing else is: other names, a folder, a link, and a temporary file that is being
// written right now (by another process).
TEST_F(AtomicWrite, TemporaryFilesOfAnEarlierKilledSaveAreRemoved) {
  const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto make = [&](const std::string& name, bool old) {
    std::ofstream(dir_ / name) << "partial";
    if (old) fs::last_write_time(dir_ / name, an_hour_ago);
  };
  make(".config.json.Ab3dE9", true);
  make(".config.json.zzzzzz", true);
  make(".config.json.Ab3dE", true);    // not the pattern: five characters
  make(".config.json.Ab3dE9x", true);  // seven
  make(".config.json.bak-01", true);
  make(".other.json.Ab3dE9", true);    // another file's
  make(".config.json.Qw12er", false);  // a write going on now
  fs::create_directory(dir_ / ".config.json.Dir123");
  fs::create_symlink(dir_ / ".config.json.Ab3dE5", dir_ / ".config.json.Lnk123");
  write_file_atomically(dir_ / "config.json", "{}");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".config.json.Ab3dE", ".config.json.Ab3dE9x",
                                             ".config.json.Dir123", ".config.json.Lnk123",
                                             ".config.json.Qw12er", ".config.json.bak-01",
                                             ".other.json.Ab3dE9", "config.json"}));
}

TEST_F(AtomicWrite, MissingFolderIsAnError) {
  EXPECT_THROW(write_file_atomically(dir_ / "no" / "such" / "dir.json", "x"), FileWriteError);
}

}  // namespace
}  // namespace cpe
