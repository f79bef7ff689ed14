#include "files/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

TEST_F(AtomicWrite, MissingFolderIsAnError) {
  EXPECT_THROW(write_file_atomically(dir_ / "no" / "such" / "dir.json", "x"), FileWriteError);
}

}  // namespace
}  // namespace cpe
