// A working folder of a test's own for cpe-configure: a settings.json without the router's
// pacing (answers time out after 10 s), removed with everything in it when the test ends; and the
// arguments of a V4 run of the example sheet against a router on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cpe::testing {

inline std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> read_file_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The files directly in `folder` whose names end with `ending`, sorted; none when it is missing.
inline std::vector<std::filesystem::path> files_ending(const std::filesystem::path& folder,
                                                       std::string_view ending) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().ends_with(ending)) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

class CliFolder : public ::testing::Test {
 protected:
  explicit CliFolder(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir =
        std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "answer_timeout_s": 10})";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // `run` of the V4 example sheet on the AX 7501 at 127.0.0.1 `port`; more options may follow.
  static std::vector<std::string> run_args(const std::string& port) {
    return {"run",
            "--practice",
            "V4",
            "--device",
            "AX7501",
            "--router",
            "127.0.0.1",
            "--port",
            port,
            "--sheet",
            std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv"};
  }

  std::filesystem::path dir;

 private:
  std::string prefix_;
};

}  // namespace cpe::testing
