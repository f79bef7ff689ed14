#include "cli/password_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

TEST(PasswordSource, AnUnsetVariableIsNamedOnlyWhenItReadsAsAName) {
  for (const char* name : {"CPE_ROUTER_PW", "PW", "A1_2"}) {
    EXPECT_EQ(unset_variable_text(name),
              std::string("the password variable ") + name + " is not set");
  }
  for (const char* name : {"S3cr3tPW", "cpe_pw", "1PW", "_PW", "PW-1", "PW X", "", "P\xC3\x84"}) {
    EXPECT_EQ(unset_variable_text(name), "the password variable given is not set") << name;
  }
  try {
    password_from_env("Not_Set_Secret");
    ADD_FAILURE() << "an unset variable was taken";
  } catch (const PasswordError& e) {
    EXPECT_STREQ(e.what(), "the password variable given is not set");
  }
}

// The value's bytes where the environment block holds them are overwritten, not only unlinked.
TEST(PasswordSource, TheEnvironmentEntryIsOverwrittenBeforeItIsRemoved) {
  ::setenv("CPE_TEST_WIPED_PW", "wipe-me-please", 1);
  char* held = std::getenv("CPE_TEST_WIPED_PW");
  ASSERT_NE(held, nullptr);
  const std::size_t length = std::strlen(held);
  EXPECT_EQ(password_from_env("CPE_TEST_WIPED_PW"), "wipe-me-please");
  // setenv's copy is leaked by the C library on purpose, so `held` still points at it.
  EXPECT_EQ(std::string(held, length), std::string(length, '\0'));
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
