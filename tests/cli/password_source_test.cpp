#include "cli/password_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cpe {
namespace {

TEST(PasswordSource, EnvironmentVariableIsTakenOutOfTheEnvironment) {
  ::setenv("CPE_TEST_PW", "from env", 1);
  EXPECT_EQ(password_from_env("CPE_TEST_PW"), "from env");
  EXPECT_EQ(std::getenv("CPE_TEST_PW"), nullptr) << "a program started later would see it";
  EXPECT_THROW(password_from_env("CPE_TEST_PW"), PasswordError);
}

TEST(PasswordSource, FirstLineOfAFile) {
  const auto path = std::filesystem::temp_directory_path() / ("cpe_pw_" + std::to_string(getpid()));
  std::ofstream(path) << "first line\r\nsecond\n";
  EXPECT_EQ(password_from_file(path.string()), "first line");
  std::filesystem::remove(path);
  EXPECT_THROW(password_from_file(path.string()), PasswordError);
}

// Input that is not a terminal shows nothing of what was read: the prompt ends its own line.
TEST(PasswordSource, PromptReadsOneLineNeverEchoesItAndEndsItsLine) {
  std::istringstream in("typed secret\nnext\n");
  std::ostringstream out;
  EXPECT_EQ(password_from_prompt(in, out, "Router password: "), "typed secret");
  EXPECT_EQ(out.str(), "Router password: \n");
  std::istringstream empty;
  std::ostringstream asked;
  EXPECT_THROW(password_from_prompt(empty, asked, "Router password: "), PasswordError);
  EXPECT_EQ(asked.str(), "Router password: \n");
}

}  // namespace
}  // namespace cpe
