// What zyxel-emulator says of an option it does not know: the option's name when it is plainly
// one, its position when it may be a password typed into the wrong option.
#include "emulator/unknown_option.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace cpe {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UnknownOption, NamesAPlainOptionAndOnlyThePositionOfAnythingElse) {
  struct Case {
    std::string argument;
    std::string said;
  };
  const std::vector<Case> table = {
      {"--bogus", "unknown option --bogus"},
      {"--listen-on", "unknown option --listen-on"},
      // What may hold a password, or be one.
      {"--passwd", "argument 3 is not a known option; it is not shown"},
      {"--pw", "argument 3 is not a known option; it is not shown"},
      {"--PassPhrase", "argument 3 is not a known option; it is not shown"},
      {"--pasword", "argument 3 is not a known option; it is not shown"},
      {"--passwrod", "argument 3 is not a known option; it is not shown"},
      {"\xe2\x80\x94p\xe2\x80\x93w", "argument 3 is not a known option; it is not shown"},
      {"--bogus=S3cret", "argument 3 is not a known option; it is not shown"},
      {"S3cret", "argument 3 is not a known option; it is not shown"},
      {"-x", "argument 3 is not a known option; it is not shown"},
      {"--", "argument 3 is not a known option; it is not shown"},
  };
  for (const Case& c : table) {
    EXPECT_EQ(unknown_option_message(c.argument, 3), c.said) << c.argument;
  }
}

TEST(UnknownOption, TheEmulatorRefusesAnUnknownOptionAndPrintsItsVersion) {
  const std::string err = ::testing::TempDir() + "emulator-bogus.err";
  const testing::RunResult bogus = testing::run_program(
      {ZYXEL_EMULATOR_PATH, "--model", "AX7501", "--bogus"}, {}, std::chrono::seconds(30), err);
  EXPECT_EQ(bogus.exit_code, 2);
  const std::string said = read_text(err);
  EXPECT_THAT(said, ::testing::StartsWith("zyxel-emulator: unknown option --bogus\n"));
  EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr("needs a value")));

  const testing::RunResult hidden = testing::run_program(
      {ZYXEL_EMULATOR_PATH, "--passwrd", "S3cret"}, {}, std::chrono::seconds(30), err);
  EXPECT_EQ(hidden.exit_code, 2);
  const std::string hidden_said = read_text(err);
  EXPECT_THAT(hidden_said, ::testing::HasSubstr("argument 1 is not a known option"));
  EXPECT_THAT(hidden_said, ::testing::Not(::testing::HasSubstr("S3cret")));

  const testing::RunResult version = testing::run_program({ZYXEL_EMULATOR_PATH, "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_THAT(version.out, ::testing::MatchesRegex("zyxel-emulator [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

}  // namespace
}  // namespace cpe
