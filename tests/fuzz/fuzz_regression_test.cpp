// Replays what the fuzz targets found (tests/fixtures/fuzz/<target>/) and their seed inputs
// through the same checks, so that a fixed finding stays fixed in the normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/checks/csv_page_check.h"
#include "fuzz/checks/emulator_command_check.h"
#include "fuzz/checks/preview_run_check.h"
#include "fuzz/checks/romd_dump_check.h"
#include "fuzz/checks/wan_table_check.h"

namespace cpe::fuzz {
namespace {

namespace fs = std::filesystem;

// The regular files in `dir` whose names end in `extension` (any name when empty), sorted;
// none when the folder does not exist.
std::vector<fs::path> files_in(const fs::path& dir, const std::string& extension = "") {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    if (!extension.empty() && entry.path().extension() != extension) continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> findings_of(const std::string& target) {
  return files_in(fs::path(CPE_FUZZ_FIXTURES) / target);
}

std::vector<fs::path> seeds_of(const std::string& target) {
  return files_in(fs::path(CPE_FUZZ_SEEDS) / target);
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expect_no_finding(const std::vector<fs::path>& inputs,
                       const std::function<Finding(std::string_view)>& check) {
  for (const fs::path& input : inputs) {
    const Finding finding = check(contents(input));
    EXPECT_FALSE(finding.has_value()) << input << ": " << finding.value_or("");
  }
}

std::vector<fs::path> concat(std::vector<fs::path> a, const std::vector<fs::path>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FuzzRegression, PreviewRunsOfTheExampleSheetsWithEveryChoice) {
  const std::vector<fs::path> sheets = files_in(CPE_EXAMPLES_DIR, ".csv");
  ASSERT_FALSE(sheets.empty());
  for (const fs::path& sheet : sheets) {
    const std::string csv = contents(sheet);
    for (int i = 0; i < kDistinctRunChoices; ++i) {
      const RunChoice choice = distinct_run_choice(i);
      const Finding finding = check_preview_run(choice, csv);
      EXPECT_FALSE(finding.has_value())
          << sheet << " with choice " << int{choice.byte} << ": " << finding.value_or("");
    }
  }
}

TEST(FuzzRegression, PreviewRunFindings) {
  ASSERT_FALSE(seeds_of("preview_run").empty());
  expect_no_finding(concat(seeds_of("preview_run"), findings_of("preview_run")),
                    check_preview_run_input);
}

TEST(FuzzRegression, CsvPages) {
  const auto inputs = concat(files_in(CPE_EXAMPLES_DIR, ".csv"), seeds_of("csv_page"));
  ASSERT_FALSE(seeds_of("csv_page").empty());
  expect_no_finding(concat(inputs, findings_of("csv_page")), check_csv_page);
}

TEST(FuzzRegression, RomdDumps) {
  const auto inputs = concat(files_in(CPE_TEST_FIXTURES, ".json"), seeds_of("romd_dump"));
  ASSERT_FALSE(seeds_of("romd_dump").empty());
  expect_no_finding(concat(inputs, findings_of("romd_dump")), check_romd_dump);
}

TEST(FuzzRegression, WanTables) {
  ASSERT_FALSE(seeds_of("wan_table").empty());
  expect_no_finding(concat(seeds_of("wan_table"), findings_of("wan_table")), check_wan_table);
}

TEST(FuzzRegression, EmulatorCommands) {
  ASSERT_FALSE(seeds_of("emulator_command").empty());
  expect_no_finding(concat(seeds_of("emulator_command"), findings_of("emulator_command")),
                    check_emulator_commands);
}

}  // namespace
}  // namespace cpe::fuzz
