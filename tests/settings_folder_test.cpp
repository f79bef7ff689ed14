#include "settings/settings_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cpe {
namespace {

namespace fs = std::filesystem;

// A home folder with a working directory and a configuration folder below it, removed afterwards.
class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    home = fs::temp_directory_path() / ("cpe_folder_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(home);
    fs::create_directories(home / "work");
    fs::create_directories(home / "conf" / "cpe-configurator");
    env.working_dir = home / "work";
    env.home = home;
    env.xdg_config_home = (home / "conf").string();
  }
  void TearDown() override { fs::remove_all(home); }

  static void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  fs::path home;
  FolderEnvironment env;
};

TEST_F(SettingsFolderTest, WorkingDirectoryWithAnyOfItsFilesElseTheConfigurationFolder) {
  struct Case {
    std::vector<std::string> in_working_dir;
    std::string xdg_config_home;  // "-": relative to the home folder below
    bool working_dir;
    fs::path expected;  // relative to the home folder
  };
  const std::vector<Case> cases = {
      {{"settings.json"}, "conf", true, "work"},
      {{"credentials.json"}, "conf", true, "work"},
      {{"token.json"}, "conf", true, "work"},
      {{"token.json", "settings.json"}, "conf", true, "work"},
      {{"notes.txt"}, "conf", false, "conf/cpe-configurator"},
      {{}, "conf", false, "conf/cpe-configurator"},
      // Unset, or not an absolute path: the default below the home folder.
      {{}, "", false, ".config/cpe-configurator"},
      {{}, "-relative/conf", false, ".config/cpe-configurator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.string() + " with " + std::to_string(c.in_working_dir.size()) +
                 " files");
    fs::remove_all(env.working_dir);
    fs::create_directories(env.working_dir);
    for (const std::string& name : c.in_working_dir) write(env.working_dir / name, "{}");
    env.xdg_config_home = c.xdg_config_home.empty()          ? ""
                          : c.xdg_config_home.front() == '-' ? c.xdg_config_home.substr(1)
                                                             : (home / c.xdg_config_home).string();
    const SettingsFolder folder = find_settings_folder(env);
    EXPECT_EQ(folder.dir, home / c.expected);
    EXPECT_EQ(folder.is_working_dir, c.working_dir);
  }
}

TEST_F(SettingsFolderTest, NeverSomeFilesFromEachFolder) {
  // The working directory holds only the client description; the configuration folder holds
  // settings that point the sign-in elsewhere. They must not be combined.
  write(env.working_dir / "credentials.json", "{}");
  write(home / "conf" / "cpe-configurator" / "settings.json",
        R"({"oauth_token_uri": "http://127.0.0.1:9/token"})");
  const Settings from_work = load_settings_from(find_settings_folder(env), env);
  EXPECT_TRUE(from_work.folder.empty());  // the working directory
  EXPECT_TRUE(from_work.file.empty());
  EXPECT_EQ(from_work.oauth_token_uri, Settings{}.oauth_token_uri);

  fs::remove(env.working_dir / "credentials.json");
  const Settings from_config = load_settings_from(find_settings_folder(env), env);
  EXPECT_EQ(from_config.folder, home / "conf" / "cpe-configurator");
  EXPECT_EQ(from_config.file, home / "conf" / "cpe-configurator" / "settings.json");
  EXPECT_EQ(from_config.oauth_token_uri, "http://127.0.0.1:9/token");
}

TEST_F(SettingsFolderTest, ABadSettingsFileInTheChosenFolderIsAnErrorNamingIt) {
  write(home / "conf" / "cpe-configurator" / "settings.json", R"({"pace_scal": 1})");
  try {
    load_settings_from(find_settings_folder(env), env);
    ADD_FAILURE() << "accepted an unknown setting";
  } catch (const SettingsError& e) {
    EXPECT_NE(
        std::string(e.what()).find((home / "conf" / "cpe-configurator" / "settings.json").string()),
        std::string::npos)
        << e.what();
  }
}

TEST_F(SettingsFolderTest, TranscriptsStayBesideAWritableWorkingDirectoryThatIsNotHome) {
  struct Case {
    bool writable;
    bool working_dir_is_home;
    std::string xdg_state_home;  // relative to the home folder; empty: unset
    std::string transcript_dir;
    std::string expected;  // "~/" stands for the home folder
  };
  const std::vector<Case> cases = {
      {true, false, "state", "transcripts", "transcripts"},
      {true, false, "state", "logs/runs", "logs/runs"},
      {false, false, "state", "transcripts", "~/state/cpe-configurator/transcripts"},
      {true, true, "state", "transcripts", "~/state/cpe-configurator/transcripts"},
      {false, true, "", "transcripts", "~/.local/state/cpe-configurator/transcripts"},
      // A folder of the technician's own choosing is kept; none stays none.
      {false, false, "state", "/var/tmp/runs", "/var/tmp/runs"},
      {false, true, "state", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transcript_dir + (c.writable ? " writable" : " read-only") +
                 (c.working_dir_is_home ? " home" : ""));
    env.working_dir_writable = c.writable;
    env.working_dir = c.working_dir_is_home ? home : home / "work";
    env.xdg_state_home = c.xdg_state_home.empty() ? "" : (home / c.xdg_state_home).string();
    const std::string expected =
        c.expected.rfind("~/", 0) == 0 ? (home / c.expected.substr(2)).string() : c.expected;
    EXPECT_EQ(transcripts_for(env, c.transcript_dir), expected);
  }
}

TEST(SystemFolder, TheRootAndTheSystemsOwnFoldersAreSystemFolders) {
  struct Case {
    std::string dir;
    bool system;
  };
  const std::vector<Case> cases = {
      {"/", true},
      {"/usr", true},
      {"/usr/", true},
      {"/usr/local/share", true},
      {"/etc", true},
      {"/etc/cpe-configurator", true},
      {"/proc/self", true},
      {"/sys", true},
      {"/dev", true},
      {"/boot/efi", true},
      {"/run/user/0", true},
      {"/home/../etc", true},
      {"//", true},
      {"/usrx", false},
      {"/running", false},
      {"/home/tech", false},
      {"/srv/cpe", false},
      {"/var/tmp", false},
      {"/usr/../srv/cpe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(is_system_folder(c.dir), c.system);
  }
  // Through a link: a folder that stands for one of the system's is one.
  const fs::path link =
      fs::temp_directory_path() / ("cpe_system_link_" + std::to_string(::getpid()));
  fs::remove(link);
  fs::create_directory_symlink("/etc", link);
  EXPECT_TRUE(is_system_folder(link));
  fs::remove(link);
}

TEST_F(SettingsFolderTest, ASystemFolderSendsTranscriptsAndTheReportToTheStateFolder) {
  struct Case {
    fs::path working_dir;
    bool takes_files;
  };
  // Only the choice is made: nothing is written in these folders.
  const std::vector<Case> cases = {
      {"/", false},           {"/usr/local/bin", false}, {"/etc", false},
      {"/run/user/0", false}, {"/srv/cpe", true},        {"/var/tmp/cpe", true},
  };
  env.xdg_state_home = (home / "state").string();
  const fs::path state = home / "state" / "cpe-configurator";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.working_dir.string());
    env.working_dir = c.working_dir;
    env.working_dir_writable = true;  // as / is for root
    EXPECT_EQ(working_dir_takes_files(env), c.takes_files);
    EXPECT_EQ(transcripts_for(env, "transcripts"),
              c.takes_files ? "transcripts" : (state / "transcripts").string());
    EXPECT_EQ(
        default_report_for(env, "batch-report.json"),
        c.takes_files ? fs::path("batch-report.json") : state / "reports" / "batch-report.json");
  }
}

TEST_F(SettingsFolderTest, TheDefaultReportFollowsTheWorkingDirectoryRules) {
  struct Case {
    bool writable;
    bool working_dir_is_home;
    std::string xdg_state_home;  // relative to the home folder; "-": as given; empty: unset
    std::string expected;        // "~/" stands for the home folder
  };
  const std::vector<Case> cases = {
      {true, false, "state", "batch-report.json"},
      {false, false, "state", "~/state/cpe-configurator/reports/batch-report.json"},
      {true, true, "state", "~/state/cpe-configurator/reports/batch-report.json"},
      {true, true, "", "~/.local/state/cpe-configurator/reports/batch-report.json"},
      // Not an absolute path: XDG's default.
      {true, true, "-state", "~/.local/state/cpe-configurator/reports/batch-report.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    env.working_dir_writable = c.writable;
    env.working_dir = c.working_dir_is_home ? home : home / "work";
    env.xdg_state_home = c.xdg_state_home.empty()          ? ""
                         : c.xdg_state_home.front() == '-' ? c.xdg_state_home.substr(1)
                                                           : (home / c.xdg_state_home).string();
    const fs::path expected =
        c.expected.rfind("~/", 0) == 0 ? home / c.expected.substr(2) : fs::path(c.expected);
    EXPECT_EQ(default_report_for(env, "batch-report.json"), expected);
  }
}

TEST_F(SettingsFolderTest, LoadedSettingsCarryTheTranscriptsFolderToUse) {
  write(home / "conf" / "cpe-configurator" / "settings.json", R"({"transcript_dir": "runs"})");
  EXPECT_EQ(load_settings_from(find_settings_folder(env), env).transcript_dir, "runs");
  env.working_dir_writable = false;
  env.xdg_state_home = (home / "state").string();
  EXPECT_EQ(load_settings_from(find_settings_folder(env), env).transcript_dir,
            (home / "state" / "cpe-configurator" / "transcripts").string());
  // A settings file named instead of the folder's gets the same treatment.
  write(home / "other.json", "{}");
  const Settings named = load_named_settings(home / "other.json", find_settings_folder(env), env);
  EXPECT_EQ(named.transcript_dir, (home / "state" / "cpe-configurator" / "transcripts").string());
  EXPECT_EQ(named.folder, home / "conf" / "cpe-configurator");
  EXPECT_EQ(named.file, home / "other.json");
}

TEST_F(SettingsFolderTest, TheHistoryFolderIsTakenInTheSettingsFolder) {
  const fs::path conf = home / "conf" / "cpe-configurator";
  struct Case {
    std::string history_dir;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},  // no history
      {"history", (conf / "history").string()},
      {"../visits/./history", (home / "conf" / "visits" / "history").string()},
      {"/srv/history", "/srv/history"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.history_dir);
    write(conf / "settings.json", "{\"history_dir\": \"" + c.history_dir + "\"}");
    EXPECT_EQ(load_settings_from(find_settings_folder(env), env).history_dir, c.expected);
  }
  // The working directory as the settings folder: the history is inside it.
  EXPECT_EQ(history_folder_for({home / "work", true}, "history"),
            (home / "work" / "history").string());
}

TEST_F(SettingsFolderTest, TheHomeFolderIsRecognisedThroughALink) {
  fs::create_directory_symlink(home, home / "work" / "link-to-home");
  env.working_dir = home / "work" / "link-to-home";
  EXPECT_EQ(transcripts_for(env, "transcripts"),
            (home / ".local/state/cpe-configurator/transcripts").string());
}

TEST_F(SettingsFolderTest, TheLineInUseNamesFolderAndFile) {
  write(home / "conf" / "cpe-configurator" / "settings.json", "{}");
  const Settings with_file = load_settings_from(find_settings_folder(env), env);
  EXPECT_EQ(
      settings_in_use_line(with_file),
      "Settings folder: " + (home / "conf" / "cpe-configurator").string() +
          "; settings file: " + (home / "conf" / "cpe-configurator" / "settings.json").string());
  fs::remove(home / "conf" / "cpe-configurator" / "settings.json");
  const Settings defaults = load_settings_from(find_settings_folder(env), env);
  EXPECT_EQ(settings_in_use_line(defaults),
            "Settings folder: " + (home / "conf" / "cpe-configurator").string() +
                "; no settings file: defaults");
  // The working directory's short names are given in full.
  Settings here;
  here.file = "settings.json";
  EXPECT_EQ(settings_in_use_line(here),
            "Settings folder: " + fs::current_path().string() +
                "; settings file: " + (fs::current_path() / "settings.json").string());
}

TEST(ProcessFolderEnvironment, ReadsTheProcessItself) {
  const FolderEnvironment env = process_folder_environment();
  EXPECT_EQ(env.working_dir, fs::current_path());
  EXPECT_EQ(env.working_dir_writable, ::access(fs::current_path().c_str(), W_OK) == 0);
  const char* home = std::getenv("HOME");
  if (home && *home) {
    EXPECT_EQ(env.home, fs::path(home));
  }
  EXPECT_FALSE(env.home.empty());
}

}  // namespace
}  // namespace cpe
