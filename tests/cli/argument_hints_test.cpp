#include "cli/argument_hints.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cpe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(ClosestWord, NearSlipsOnly) {
  const std::vector<std::string> options = {"--practice", "--device",       "--router",
                                            "--port",     "--password-env", "--password-file",
                                            "--save"};
  const std::vector<std::pair<std::string, std::string>> table = {
      {"--practise", "--practice"},  // one letter changed
      {"--pratcice", "--practice"},  // two neighbours swapped
      {"--devce", "--device"},       // one letter left out
      {"--PORT", "--port"},          // case
      {"--routers", "--router"},     // one letter more
      {"--password-fil", "--password-file"},
      {"--colour", ""},  // nothing near
      {"--x", ""},
  };
  for (const auto& [typed, expected] : table) {
    EXPECT_EQ(closest_word(typed, options).value_or(""), expected) << typed;
  }
}

TEST(PasswordOption, TheWaysPeopleTypeIt) {
  for (const char* word :
       {"--password", "--password=s3cret", "--PASSWORD", "--pass", "--passwd", "--pw", "--pw=x",
        "--passwrd", "--pasword", "--passwort", "--pwd", "--pass-word", "--passowrd=x"}) {
    EXPECT_TRUE(is_password_option(word)) << word;
  }
  for (const char* word : {"--password-env", "--password-file", "--pasword-env", "--password-fil",
                           "--port", "--page", "--parallel", "password", "-p"}) {
    EXPECT_FALSE(is_password_option(word)) << word;
  }
}

const std::vector<SubcommandWords> kWords = {
    {"preview", {{"--practice"}, {"--print"}, {"--verbose", false}}},
    {"run",
     {{"--practice"},
      {"--port"},
      {"--password-env"},
      {"--password-file"},
      {"--verbose", false},
      {"-h", false},
      {"--help", false}}},
    {"batch", {{"--parallel"}, {"--retries"}}},
};

TEST(ArgumentHints, OneLinePerSlip) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> hints;
  };
  const std::vector<Case> table = {
      {{}, {"name what to do first: preview, run or batch"}},
      {{"--verbose"}, {"name what to do first: preview, run or batch"}},
      {{"rnu", "--practice", "V4"}, {"\"rnu\" is not a subcommand; did you mean run?"}},
      {{"configure"}, {"\"configure\" is not a subcommand (preview, run or batch)"}},
      {{"run", "--practise", "V4"},
       {"--practise is not an option of run; did you mean --practice?"}},
      {{"run", "--practise=V4", "--colour"},
       {"--practise is not an option of run; did you mean --practice?",
        "--colour is not an option of run"}},
      // A value that looks like an option belongs to the option before it.
      {{"batch", "jobs.csv", "--parallel", "-1"}, {}},
      {{"run", "--port", "--22", "--verbose"}, {}},
      // Nothing wrong that a hint could name.
      {{"run", "--practice", "V4", "extra"}, {}},
      {{"run", "-h"}, {}},
  };
  for (const auto& [arguments, hints] : table) {
    EXPECT_EQ(argument_hints(arguments, kWords), hints) << ::testing::PrintToString(arguments);
  }
}

TEST(ArgumentHints, APasswordOnTheCommandLineGetsTheSafeWaysAndIsNeverRepeated) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"run", "--password", "-s3cret", "--practice", "V4"},
                                             {"run", "--password=-s3cret"},
                                             {"run", "--pw", "-s3cret", "--password", "-s3cret"}}) {
    const auto hints = argument_hints(arguments, kWords);
    ASSERT_THAT(hints, ElementsAre(std::string(kPasswordHint)))
        << ::testing::PrintToString(arguments);
    EXPECT_THAT(hints[0], HasSubstr("--password-env NAME"));
    EXPECT_THAT(hints[0], HasSubstr("--password-file PATH"));
    EXPECT_THAT(hints[0], HasSubstr("asked for it without echo"));
    EXPECT_THAT(hints[0], ::testing::Not(HasSubstr("s3cret")));
  }
  EXPECT_THAT(argument_hints({"preview", "--verbose"}, kWords), IsEmpty());
}

}  // namespace
}  // namespace cpe
