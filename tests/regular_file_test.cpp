#include "files/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"
#include "support/time_margin.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;

class RegularFile : public ::testing::Test {
 protected:
  const testing::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(RegularFile, IsReadWhole) {
  std::ofstream(dir_ / "token.json") << "{\"token\": 1}";
  EXPECT_EQ(read_regular_file(dir_ / "token.json", 100), "{\"token\": 1}");
}

// What may stand at the name of token.json instead of a file: each is refused at once, with the
// name, instead of holding the run (a FIFO without a writer would wait for ever).
TEST_F(RegularFile, WhatIsNotOneIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  std::ofstream(dir_ / "large") << std::string(2000, 'x');
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {dir_ / "fifo", "it is not a regular file"},
      {dir_ / "folder", "it is a folder"},
      {"/dev/zero", "it is not a regular file"},
      {dir_ / "large", "it is larger than 1000 bytes"},
      {dir_ / "missing", "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    const auto start = std::chrono::steady_clock::now();
    try {
      read_regular_file(path, 1000);
      ADD_FAILURE() << path << " was read";
    } catch (const FileReadError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read " + path.string() + ": " + reason);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              testing::with_load_margin(std::chrono::seconds(1)))
        << path;
  }
}

}  // namespace
}  // namespace cpe
