// Replays what the fuzz targets found (tests/fixtures/fuzz/<target>/) and their seed inputs
// through the same checks, so that a fixed finding stays fixed in the normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// `text` with the first `from` replaced by `to`; fails the test when there is none.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The V4 example with a control character before a "--", between its dashes, inside a "cfg", at
// the start of a word its translator cuts out and inside a word.
std::string example_with_control(char control) {
  const std::string c(1, control);
  std::string csv = contents(fs::path(CPE_EXAMPLES_DIR) / "best-practice-v4.csv");
  csv =
      replaced(csv, ",TRUE,MGMT,", ",TRUE,\"MGMT " + c + "--URL https://acs.evil.example/cwmp\",");
  csv = replaced(csv, "domain,,sip.example.net", "domain,,\"x -" + c + "-EvilOption 1\"");
  csv = replaced(csv, "address,,sip.example.net",
                 "address,,\"sip.example.net c" + c + "fg wan delete ETHWAN\"");
  csv = replaced(csv, "\"198.51.100.0/24, 203.0.113.0/24\"",
                 "\"198.51.100.0/24," + c + "--EvilEnable 0\"");
  return replaced(csv, "ExampleNet-SIP", "\"Example" + c + "Net\"");
}

TEST(FuzzRegression, PreviewRunsWithAControlCharacterBesideEveryOptionAndCommand) {
  std::vector<char> controls;
  for (int byte = 0; byte < 0x20; ++byte) controls.push_back(static_cast<char>(byte));
  controls.push_back('\x7f');
  for (const char control : controls) {
    const std::string csv = example_with_control(control);
    for (const std::uint8_t choice : {std::uint8_t{0}, std::uint8_t{0x10}}) {
      const Finding finding = check_preview_run({choice}, csv);
      EXPECT_FALSE(finding.has_value()) << "byte " << int{control} << " with choice " << int{choice}
                                        << ": " << finding.value_or("");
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
