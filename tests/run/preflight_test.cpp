#include "run/preflight.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

// A scratch folder made the working folder for the test, so relative paths mean something known.
class Preflight : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "adir");
    fs::create_directories(root_ / "folder.csv");
    std::ofstream(root_ / "page.csv") << "a,b,c,d,value\n";
    std::ofstream(root_ / "adir" / "other.txt") << "a,b,c,d,value\n";
    std::ofstream(root_ / "afile") << "x";
    mkfifo((root_ / "pipe.csv").c_str(), 0600);
  }
  testing::WorkingFolder folder_;
  const fs::path root_ = folder_.path();
};

struct Expect {
  std::string input;
  std::string problem;  // a part of the reason; empty: no problem
};

void check_table(const std::vector<Expect>& table,
                 std::optional<std::string> (*check)(const std::string&)) {
  for (const auto& [input, problem] : table) {
    const auto found = check(input);
    if (problem.empty()) {
      EXPECT_FALSE(found.has_value()) << input << ": " << found.value_or("");
    } else {
      ASSERT_TRUE(found.has_value()) << input;
      EXPECT_THAT(*found, HasSubstr(problem)) << input;
    }
  }
}

TEST_F(Preflight, SavePaths) {
  check_table(
      {
          {"", ""},                     // no save
          {"dump.json", ""},            // the working folder
          {"adir/dump.json", ""},       // an existing folder
          {"afile", ""},                // an existing file is replaced
          {"./adir/../dump.json", ""},  // dots are resolved by the file system
          {"adir", "the save path names a folder, not a file: adir"},
          {"adir/", "the save path names a folder, not a file: adir/"},
          {"missing/", "the save path names a folder, not a file: missing/"},
          {"nofolder/x.json",
           "the folder to save in does not exist: nofolder (looked for in " + root_.string() + ")"},
          {(root_ / "nofolder" / "x.json").string(),
           "the folder to save in does not exist: " + (root_ / "nofolder").string()},
          {"afile/x.json", "the folder to save in is not a folder: afile"},
      },
      save_path_problem);
}

TEST_F(Preflight, SheetSources) {
  check_table(
      {
          {"page.csv", ""},
          {(root_ / "page.csv").string(), ""},
          {"adir/other.txt", ""},  // a path of any name is read as CSV
          {"https://docs.google.com/spreadsheets/d/1AbC/edit#gid=0", ""},
          {"docs.google.com/spreadsheets/d/1AbC", ""},
          {"1AbC-xyz_09", ""},
          {"nope.csv", "no such sheet file: nope.csv (looked for in " + root_.string() + ")"},
          {"examples/best-practice-v4.csv", "no such sheet file: examples/best-practice-v4.csv"},
          {"adir/nope", "no such sheet file: adir/nope"},
          {(root_ / "nope.csv").string(), "no such sheet file: " + (root_ / "nope.csv").string()},
          {"folder.csv", "the sheet file is a folder: folder.csv"},
          {"pipe.csv", "the sheet file is not a regular file: pipe.csv"},
          {"https://docs.google.com/spreadsheets/u/0/", "not a Google Sheets address"},
          {"", "no sheet is named"},
      },
      sheet_source_problem);
}

TEST_F(Preflight, AbsolutePathsSayNoWorkingFolder) {
  const auto found = sheet_source_problem((root_ / "nope.csv").string());
  ASSERT_TRUE(found.has_value());
  EXPECT_THAT(*found, ::testing::Not(HasSubstr("looked for in")));
}

TEST(PortProblem, WholeNumbersFrom1To65535) {
  const std::vector<std::pair<std::string, bool>> table = {
      {"22", true},   {"1", true},     {"65535", true},
      {"0022", true}, {"0", false},    {"65536", false},
      {"", false},    {"abc", false},  {"-1", false},
      {"+22", false}, {" 22", false},  {"22 ", false},
      {"2.2", false}, {"0x16", false}, {"99999999999999999999999", false},
  };
  for (const auto& [port, fine] : table) {
    const auto found = port_problem(port);
    EXPECT_EQ(!found.has_value(), fine) << port;
    if (found) {
      EXPECT_EQ(*found, "the port must be a whole number from 1 to 65535: \"" + port + "\"");
    }
  }
}

}  // namespace
}  // namespace cpe
