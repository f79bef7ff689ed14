// cpe-configure started in a folder of its own: --verbose names the settings folder and file, and
// a folder without the tool's files leaves them to the user's configuration folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/cli_folder.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class SettingsFolderCli : public testing::CliFolder {
 protected:
  SettingsFolderCli() : CliFolder("cpe_settings_folder_") {}

  // preview --verbose of the V4 example, started in `working_dir`; its standard error.
  std::string verbose_preview(const fs::path& working_dir, const fs::path& config_home) {
    const fs::path err = dir / "stderr.txt";
    const testing::RunResult result = testing::run_program(
        {"env", "-C", working_dir.string(), CPE_CONFIGURE, "preview", "--practice", "V4",
         "--device", "AX7501", "--sheet", std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv",
         "--verbose"},
        {"XDG_CONFIG_HOME=" + config_home.string(), "HOME=" + (dir / "home").string()},
        std::chrono::seconds(60), err.string());
    EXPECT_EQ(result.exit_code, 0);
    return testing::read_whole_file(err);
  }
};

TEST_F(SettingsFolderCli, VerboseNamesTheFolderAndFileInUse) {
  const fs::path work = dir / "work";
  const fs::path config = dir / "config";
  fs::create_directories(work);
  fs::create_directories(config / "cpe-configurator");
  fs::create_directories(dir / "home");

  // Nothing anywhere: the configuration folder, with every default.
  EXPECT_THAT(verbose_preview(work, config),
              HasSubstr("Settings folder: " + (config / "cpe-configurator").string() +
                        "; no settings file: defaults\n"));

  // The configuration folder's settings.json is read when the working folder has none of the
  // files.
  std::ofstream(config / "cpe-configurator" / "settings.json") << R"({"answer_timeout_s": 5})";
  EXPECT_THAT(
      verbose_preview(work, config),
      HasSubstr("Settings folder: " + (config / "cpe-configurator").string() + "; settings file: " +
                (config / "cpe-configurator" / "settings.json").string() + "\n"));

  // A token.json alone makes the working folder the one: its (missing) settings are defaults, the
  // other folder's settings.json is not mixed in.
  std::ofstream(work / "token.json") << "{}";
  const std::string with_token = verbose_preview(work, config);
  EXPECT_THAT(with_token,
              HasSubstr("Settings folder: " + work.string() + "; no settings file: defaults\n"));
  EXPECT_THAT(with_token, Not(HasSubstr((config / "cpe-configurator").string())));
}

TEST_F(SettingsFolderCli, ABrokenSettingsFileInTheConfigurationFolderIsRefusedByName) {
  const fs::path work = dir / "work";
  const fs::path config = dir / "config";
  fs::create_directories(work);
  fs::create_directories(config / "cpe-configurator");
  std::ofstream(config / "cpe-configurator" / "settings.json") << R"({"pace_scal": 0})";
  const fs::path err = dir / "stderr.txt";
  const testing::RunResult result = testing::run_program(
      {"env", "-C", work.string(), CPE_CONFIGURE, "preview", "--practice", "V4", "--device",
       "AX7501", "--sheet", std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv"},
      {"XDG_CONFIG_HOME=" + config.string()}, std::chrono::seconds(60), err.string());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_THAT(testing::read_whole_file(err),
              HasSubstr((config / "cpe-configurator" / "settings.json").string() +
                        ": unknown setting \"pace_scal\""));
}

}  // namespace
}  // namespace cpe
