// Whole-file reads of what the technician names (a CSV sheet, preview's --romd dump): a regular
// file is read whole; anything else at the name is refused at once, never waited for or read
// without end.
#include "files/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

class WholeFile : public ::testing::Test {
 protected:
  const testing::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(WholeFile, RegularFilesAreReadWholeUpToTheLimit) {
  const std::string text = std::string(100000, 'x') + "end";
  std::ofstream(dir_ / "sheet.csv", std::ios::binary) << text;
  EXPECT_EQ(read_whole_file(dir_ / "sheet.csv"), text);
  std::ofstream(dir_ / "empty.csv");
  EXPECT_EQ(read_whole_file(dir_ / "empty.csv"), "");
  try {
    read_whole_file(dir_ / "sheet.csv", 1000);
    ADD_FAILURE() << "read past its limit";
  } catch (const FileReadError& e) {
    EXPECT_EQ(std::string(e.what()), "it is larger than 1000 bytes");
  }
}

// A FIFO without a writer held `check` and `preview` for ever; /dev/zero would have filled the
// memory.
TEST_F(WholeFile, WhatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.csv").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.csv");
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {dir_ / "pipe.csv", "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {dir_ / "folder.csv", "it is a folder"},
      {dir_ / "missing.csv", "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    const auto start = std::chrono::steady_clock::now();
    try {
      read_whole_file(path);
      ADD_FAILURE() << path << " was read";
    } catch (const FileReadError& e) {
      EXPECT_EQ(std::string(e.what()), reason) << path;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              testing::with_load_margin(std::chrono::seconds(1)))
        << path;
  }
}

}  // namespace
}  // namespace cpe
