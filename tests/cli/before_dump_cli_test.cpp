// The dump before clearing end to end: cpe-configure run against zyxel-emulator on 127.0.0.1 with
// each before_dump setting and an answer that cannot be read, and preview, which writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class BeforeDumpCli : public testing::CliFolder {
 protected:
  BeforeDumpCli() : CliFolder("cpe_before_") {}

  void settings(const std::string& before_dump, int answer_timeout_s = 10) {
    std::ofstream(dir / "settings.json")
        << R"({"pace_scale": 0, "answer_timeout_s": )" << answer_timeout_s
        << R"(, "before_dump": ")" << before_dump << "\"}";
  }
  testing::RunResult run(const std::string& port) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    for (const std::string& arg : run_args(port)) argv.push_back(arg);
    argv.insert(argv.end(), {"--password-env", "CPE_PW"});
    return testing::run_program(
        argv, {std::string("CPE_PW=") + testing::kEmulatorPassword,
               "XDG_STATE_HOME=" + (dir / "state").string()},
        std::chrono::seconds(60));
  }
  std::vector<std::string> received() const { return testing::read_file_lines(dir / "router.log"); }
  std::vector<fs::path> kept() const {
    return testing::files_ending(dir / "transcripts", ".before.romd.json");
  }
  std::string log() const { return (dir / "router.log").string(); }
};

TEST_F(BeforeDumpCli, OffSendsNothingBeforeTheClearing) {
  settings("off");
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log()});
  const auto o = run(router.port());
  EXPECT_EQ(o.exit_code, 0) << o.out;
  EXPECT_THAT(o.out, Not(HasSubstr("Reading the router's dump before clearing")));
  ASSERT_FALSE(received().empty());
  EXPECT_EQ(received().front(), "sys atcd");
  EXPECT_TRUE(kept().empty());
}

// An answer that is not a dump: "keep" warns and goes on; "require" stops before the clearing.
TEST_F(BeforeDumpCli, AnAnswerThatIsNoDumpIsAWarningUnderKeepAndAStopUnderRequire) {
  for (const std::string mode : {"keep", "require"}) {
    SCOPED_TRACE(mode);
    fs::remove(dir / "router.log");
    settings(mode);
    // Only the dump before clearing: the emulator's answer-on matches the export's request too,
    // so the run under "keep" ends at the export, after configuring the router.
    testing::EmulatorProcess router(
        {"--model", "AX7501", "--log", log(), "--answer-on", "zycli cfgdump romd=<html>busy"});
    const auto o = run(router.port());
    EXPECT_THAT(o.out, HasSubstr("The router's dump before clearing could not be read: the answer "
                                 "to \"zycli cfgdump romd\" is not JSON"));
    EXPECT_TRUE(kept().empty());
    EXPECT_EQ(o.exit_code, 1) << o.out;
    const auto got = received();
    if (mode == "keep") {
      EXPECT_EQ(std::count(got.begin(), got.end(), "sys atcd"), 1);
    } else {
      EXPECT_THAT(o.out, HasSubstr("Run stopped: the router's dump could not be kept; nothing was "
                                   "cleared"));
      EXPECT_EQ(got, std::vector<std::string>{"zycli cfgdump romd"});
    }
  }
}

// No answer within the export's time-out: a warning, and the clearing follows.
TEST_F(BeforeDumpCli, ADumpThatDoesNotComeInTimeIsAWarning) {
  settings("keep", 1);
  testing::EmulatorProcess router(
      {"--model", "AX7501", "--log", log(), "--hang-on", "zycli cfgdump romd"});
  const auto o = run(router.port());
  EXPECT_THAT(o.out, HasSubstr("The router's dump before clearing could not be read: no answer "
                               "from the router within 1 s to: zycli cfgdump romd"));
  const auto got = received();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "zycli cfgdump romd");
  EXPECT_EQ(got[1], "sys atcd");
}

// Bytes that are not UTF-8 and a lost connection end the run as for any command: untouched.
TEST_F(BeforeDumpCli, AGarbledAnswerOrALostConnectionEndsTheRunUntouched) {
  const std::vector<std::vector<std::string>> faults = {
      {"--garble-on", "zycli cfgdump romd"}, {"--drop-after", "0"}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault[0]);
    fs::remove(dir / "router.log");
    settings("keep");
    std::vector<std::string> args = {"--model", "AX7501", "--log", log()};
    args.insert(args.end(), fault.begin(), fault.end());
    testing::EmulatorProcess router(args);
    const auto o = run(router.port());
    EXPECT_EQ(o.exit_code, 1) << o.out;
    EXPECT_THAT(o.out, Not(HasSubstr("could not be read")));
    EXPECT_THAT(o.out, HasSubstr("Run stopped: "));
    const auto got = received();
    EXPECT_EQ(std::count(got.begin(), got.end(), "sys atcd"), 0);
    EXPECT_TRUE(kept().empty());
  }
}

// preview shows the request and the line as a run would, and writes no file anywhere.
TEST_F(BeforeDumpCli, PreviewShowsTheLineAndWritesNothing) {
  for (const std::string print : {"commands", "log"}) {
    const auto o = testing::run_program(
        {"env", "-C", dir.string(), CPE_CONFIGURE, "preview", "--practice", "V4", "--device",
         "AX7501", "--sheet", std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv", "--print",
         print},
        {"XDG_STATE_HOME=" + (dir / "state").string()}, std::chrono::seconds(60));
    EXPECT_EQ(o.exit_code, 0) << o.out;
    EXPECT_THAT(o.out, ::testing::StartsWith(print == "commands"
                                                 ? "zycli cfgdump romd\nsys atcd\n"
                                                 : "Reading the router's dump before clearing\n"
                                                   "Clearing Configuration and ROM-D\n"));
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace cpe
