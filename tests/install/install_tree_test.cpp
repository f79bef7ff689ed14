// `cmake --install` of this build puts every program and file where a desktop and man find them,
// with the permissions a package needs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;

class InstallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = fs::temp_directory_path() / ("cpe_install_" + std::to_string(::getpid()));
    fs::remove_all(prefix);
    const testing::RunResult installed = testing::run_program(
        {CMAKE_COMMAND, "--install", CPE_BUILD_DIR, "--prefix", prefix.string()}, {},
        std::chrono::seconds(120));
    ASSERT_EQ(installed.exit_code, 0) << installed.out;
  }
  void TearDown() override { fs::remove_all(prefix); }

  fs::path prefix;
};

TEST_F(InstallTree, HoldsEveryProgramAndFileWhereItIsLookedFor) {
  struct Entry {
    std::string path;
    bool executable;
  };
  std::vector<Entry> entries = {
      {"bin/cpe-configure", true},
      {"bin/cpe-configurator", true},
      {"bin/zyxel-emulator", true},
      {"share/man/man1/cpe-configure.1.gz", false},
      {"share/man/man1/cpe-configurator.1.gz", false},
      {"share/man/man1/zyxel-emulator.1.gz", false},
      {"share/bash-completion/completions/cpe-configure", false},
      {"share/applications/cpe-configurator.desktop", false},
      {"share/icons/hicolor/scalable/apps/cpe-configurator.svg", false},
      {"share/icons/hicolor/48x48/apps/cpe-configurator.png", false},
  };
  for (const std::string package :
       {"cpe-configure", "cpe-configurator", "cpe-configurator-emulator"}) {
    for (const std::string file : {"copyright", "changelog.gz", "README.md.gz"}) {
      entries.push_back({"share/doc/" + package + "/" + file, false});
    }
  }
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.path);
    const fs::path file = prefix / entry.path;
    ASSERT_TRUE(fs::is_regular_file(file));
    const fs::perms perms = fs::status(file).permissions();
    EXPECT_NE(perms & fs::perms::others_read, fs::perms::none);
    EXPECT_EQ(perms & (fs::perms::group_write | fs::perms::others_write), fs::perms::none);
    EXPECT_EQ((perms & fs::perms::others_exec) != fs::perms::none, entry.executable);
  }
}

TEST_F(InstallTree, ProgramsRunFromThereAndPagesAreGzipped) {
  for (const std::string program : {"cpe-configure", "cpe-configurator", "zyxel-emulator"}) {
    SCOPED_TRACE(program);
    const testing::RunResult version =
        testing::run_program({(prefix / "bin" / program).string(), "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, program + " " + CPE_VERSION + "\n");

    std::ifstream page(prefix / "share/man/man1" / (program + ".1.gz"), std::ios::binary);
    std::array<unsigned char, 10> header{};
    page.read(reinterpret_cast<char*>(header.data()), header.size());
    EXPECT_EQ(header[0], 0x1f);
    EXPECT_EQ(header[1], 0x8b);
    // No name and no time stamp in the header: the same page gives the same file.
    EXPECT_EQ(header[3] & 0x08, 0);
    EXPECT_EQ(header[4] | header[5] | header[6] | header[7], 0);
  }
}

TEST(PackageChangelog, ItsNewestEntryIsThisVersion) {
  std::ifstream changelog(std::string(CPE_DATA_DIR) + "/doc/changelog");
  std::string first;
  std::getline(changelog, first);
  EXPECT_EQ(first.substr(0, first.find(')') + 1), "cpe-configurator (" CPE_VERSION ")");
}

TEST_F(InstallTree, TheDesktopEntryNamesTheInstalledProgramAndIcon) {
  std::ifstream entry(prefix / "share/applications/cpe-configurator.desktop");
  std::vector<std::string> lines;
  for (std::string line; std::getline(entry, line);) lines.push_back(line);
  EXPECT_THAT(lines, ::testing::Contains("Exec=cpe-configurator"));
  EXPECT_THAT(lines, ::testing::Contains("Icon=cpe-configurator"));
  EXPECT_THAT(lines, ::testing::Contains("Type=Application"));

  // The PNG is the 48 px one its folder promises: width and height from its IHDR chunk.
  std::ifstream png(prefix / "share/icons/hicolor/48x48/apps/cpe-configurator.png",
                    std::ios::binary);
  std::array<unsigned char, 24> head{};
  png.read(reinterpret_cast<char*>(head.data()), head.size());
  const auto be32 = [&](std::size_t at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(std::string(head.begin() + 12, head.begin() + 16), "IHDR");
  EXPECT_EQ(be32(16), 48);
  EXPECT_EQ(be32(20), 48);
}

}  // namespace
}  // namespace cpe
