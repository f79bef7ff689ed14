// The previews of the example sheets, byte for byte: the commands the router would receive, the
// log pane and the message pane, each with and without the privileges and a saved dump. The
// files under tests/golden/ pin the order of sections and commands and every pane line; a change
// to them is a change of what technicians see and routers receive, made on purpose.
// Which sheets are previewed, on which model, comes from the device table (each model's example
// sheet); the preview's exit status is recorded beside its previews (<name>.status.txt).
// scripts/update-golden (CPE_UPDATE_GOLDEN=1) rewrites them from the current build.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/example_sheets.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;

struct Variant {
  const char* name;
  const char* args;
};
constexpr Variant kVariants[] = {
    {"plain", ""},
    {"privileges", " --privileges --save config.json"},
};

constexpr const char* kPrints[] = {"commands", "log", "message"};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard output of `command` run by the shell; the status through `status`.
std::string output_of(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

class GoldenPreview : public ::testing::Test {
 protected:
  GoldenPreview()
      : folder_(fs::temp_directory_path() / ("cpe_golden_" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
  }
  ~GoldenPreview() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
};

TEST_F(GoldenPreview, ExampleSheetsPreviewExactlyAsRecorded) {
  const bool update = std::getenv("CPE_UPDATE_GOLDEN") != nullptr;
  const std::vector<testing::ExampleSheet> sheets = testing::example_sheets();
  ASSERT_FALSE(sheets.empty()) << "the device table names no example sheet";
  for (const testing::ExampleSheet& sheet : sheets) {
    // tests/golden/<name>.status.txt: the exit status of every preview of the sheet (the
    // EX 5601-T0 has MGMT from the factory and does not accept the V3 example's "cfg wan add").
    const fs::path status_file = fs::path(CPE_GOLDEN_DIR) / (sheet.name + ".status.txt");
    std::vector<int> statuses;
    for (const Variant& variant : kVariants) {
      for (const char* print : kPrints) {
        const std::string golden_name = sheet.name + "." + variant.name + "." + print + ".txt";
        // Run in a folder of its own: the saved dump's relative path shows in the panes.
        const std::string command = "cd '" + folder_.string() + "' && " + CPE_CONFIGURE +
                                    " preview --practice " + sheet.practice_option() +
                                    " --device " + std::string(sheet.device->short_name) +
                                    " --sheet " + CPE_EXAMPLES_DIR + "/" + sheet.file() +
                                    variant.args + " --print " + print + " 2>/dev/null";
        int status = -1;
        const std::string out = output_of(command, status);
        statuses.push_back(status);
        const fs::path golden = fs::path(CPE_GOLDEN_DIR) / golden_name;
        if (update) {
          std::ofstream(golden, std::ios::binary | std::ios::trunc) << out;
          continue;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden << ": run scripts/update-golden";
        ASSERT_TRUE(fs::exists(status_file)) << status_file << ": run scripts/update-golden";
        EXPECT_EQ(std::to_string(status) + "\n", read_file(status_file)) << golden_name;
        EXPECT_EQ(out, read_file(golden)) << golden_name << " differs; if the change is meant, "
                                          << "run scripts/update-golden and review the diff";
      }
    }
    if (update) {
      // One status for all of a sheet's previews: the variants and prints change what is shown,
      // never how the preview ends.
      ASSERT_EQ(std::count(statuses.begin(), statuses.end(), statuses.front()),
                static_cast<std::ptrdiff_t>(statuses.size()))
          << sheet.name << ": its previews end with different statuses";
      std::ofstream(status_file, std::ios::binary | std::ios::trunc) << statuses.front() << "\n";
    }
  }
}

}  // namespace
}  // namespace cpe
