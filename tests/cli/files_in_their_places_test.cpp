// Where a batch leaves its report, transcripts and dumps kept before clearing when no --report
// is given: in the working directory only when that takes files; started from the home folder
// or from `/` (as a service is), in the state folder, with the line naming each file saying so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

constexpr const char* kJobsHeading =
    "router,port,user,password variable,practice,device,sheet,page,save path,privileges\n";

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class FilesInTheirPlaces : public testing::CliFolder {
 protected:
  FilesInTheirPlaces() : CliFolder("cpe_places_") {}

  void SetUp() override {
    CliFolder::SetUp();
    // The settings come from the configuration folder, so that the working directory holds
    // nothing of the tool's own.
    fs::remove(dir / "settings.json");
    fs::create_directories(dir / "config" / "cpe-configurator");
    std::ofstream(dir / "config" / "cpe-configurator" / "settings.json")
        << R"({"pace_scale": 0, "answer_timeout_s": 10})";
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "work");
    std::ofstream(dir / "jobs.csv")
        << kJobsHeading << "127.0.0.1," << router.port() << ",root,CPE_PW,V4,AX7501,"
        << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n";
  }

  // One batch of the jobs file, started in `working_dir` (before `prefix`, e.g. a change of
  // user); its standard output.
  testing::RunResult batch(const fs::path& working_dir, std::vector<std::string> prefix = {},
                           const std::string& program = CPE_CONFIGURE) {
    std::vector<std::string> argv = std::move(prefix);
    argv.insert(argv.end(), {"env", "-C", working_dir.string(), program, "batch",
                             (dir / "jobs.csv").string(), "--retries", "0"});
    const testing::RunResult result = testing::run_program(
        argv,
        {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
         "XDG_STATE_HOME=" + (dir / "state").string(),
         std::string("CPE_PW=") + testing::kEmulatorPassword},
        std::chrono::seconds(60), (dir / "stderr.txt").string());
    EXPECT_EQ(result.exit_code, 0) << result.out << testing::read_whole_file(dir / "stderr.txt");
    return result;
  }

  // The report, a transcript and a dump before clearing are in the state folder, the working
  // directory got none of them, and the lines name the state folder's files in full.
  void expect_in_the_state_folder(const testing::RunResult& result, const fs::path& working_dir) {
    const fs::path report = dir / "state" / "cpe-configurator" / "reports" / "batch-report.json";
    EXPECT_TRUE(fs::is_regular_file(report));
    EXPECT_THAT(result.out, HasSubstr("Report: " + report.string() + "\n"));
    EXPECT_EQ((fs::status(report.parent_path()).permissions() & fs::perms::all),
              fs::perms::owner_all);
    const fs::path transcripts = dir / "state" / "cpe-configurator" / "transcripts";
    EXPECT_EQ(testing::files_ending(transcripts, ".log").size(), 1u);
    EXPECT_EQ(testing::files_ending(transcripts, ".before.romd.json").size(), 1u);
    EXPECT_THAT(testing::read_whole_file(report), HasSubstr(transcripts.string()));
    EXPECT_FALSE(fs::exists(working_dir / "batch-report.json"));
    EXPECT_FALSE(fs::exists(working_dir / "transcripts"));
  }

  testing::EmulatorProcess router{{"--model", "AX7501"}};
};

TEST_F(FilesInTheirPlaces, AWorkingFolderOfItsOwnTakesThem) {
  const testing::RunResult result = batch(dir / "work");
  EXPECT_THAT(result.out, HasSubstr("Report: batch-report.json\n"));
  EXPECT_TRUE(fs::is_regular_file(dir / "work" / "batch-report.json"));
  EXPECT_EQ(testing::files_ending(dir / "work" / "transcripts", ".log").size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "state"));
}

TEST_F(FilesInTheirPlaces, TheHomeFolderLeavesThemToTheStateFolder) {
  const testing::RunResult result = batch(dir / "home");
  expect_in_the_state_folder(result, dir / "home");
  EXPECT_EQ(names_in(dir / "home"), std::set<std::string>{});
}

TEST_F(FilesInTheirPlaces, TheRootFolderLeavesThemToTheStateFolder) {
  // Run as nobody, so that nothing could be written in / even if the choice were wrong; the
  // choice for a writable / is the settings unit's test.
  for (const char* folder : {"state", "home"}) {
    fs::create_directories(dir / folder);
    ASSERT_EQ(::chown((dir / folder).c_str(), 65534, 65534), 0);
  }
  // The build and the source tree may lie in a folder only root may enter (a fresh clone in a
  // private temporary folder): nobody gets the program and the sheet in the test's folder.
  const fs::path program = dir / "cpe-configure";
  fs::copy_file(CPE_CONFIGURE, program);
  fs::copy_file(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv", dir / "sheet.csv");
  std::ofstream(dir / "jobs.csv") << kJobsHeading << "127.0.0.1," << router.port()
                                  << ",root,CPE_PW,V4,AX7501," << (dir / "sheet.csv").string()
                                  << ",,,\n";
  for (const fs::path& path : {dir, dir / "config", dir / "config" / "cpe-configurator"}) {
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  // The same for the suppression files a sanitizer build names in its options (separated by
  // colons or blanks).
  std::vector<std::string> prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     "env"};
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    std::string options = value;
    const std::string key = "suppressions=";
    const std::size_t at = options.find(key);
    if (at != std::string::npos) {
      const std::size_t from = at + key.size();
      const std::size_t end = options.find_first_of(": ", from);
      const fs::path file =
          options.substr(from, end == std::string::npos ? std::string::npos : end - from);
      const fs::path copy = dir / file.filename();
      fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
      options.replace(from, file.string().size(), copy.string());
    }
    prefix.push_back(std::string(name) + "=" + options);
  }
  const std::set<std::string> before = names_in("/");
  const testing::RunResult result = batch("/", prefix, program.string());
  expect_in_the_state_folder(result, "/");
  EXPECT_EQ(names_in("/"), before);
}

TEST_F(FilesInTheirPlaces, AReportNamedOnTheCommandLineGoesWhereItSays) {
  const testing::RunResult result = testing::run_program(
      {"env", "-C", (dir / "home").string(), CPE_CONFIGURE, "batch", (dir / "jobs.csv").string(),
       "--retries", "0", "--report", "mine.json"},
      {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
       "XDG_STATE_HOME=" + (dir / "state").string(),
       std::string("CPE_PW=") + testing::kEmulatorPassword},
      std::chrono::seconds(60), (dir / "stderr.txt").string());
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_THAT(result.out, HasSubstr("Report: mine.json\n"));
  EXPECT_TRUE(fs::is_regular_file(dir / "home" / "mine.json"));
  EXPECT_FALSE(fs::exists(dir / "state" / "cpe-configurator" / "reports"));
}

}  // namespace
}  // namespace cpe
