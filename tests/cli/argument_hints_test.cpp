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
  for (const char* word : {"--password",
                           "--password=s3cret",
                           "--PASSWORD",
                           "--pass",
                           "--passwd",
                           "--pw",
                           "--pw=x",
                           "--passwrd",
                           "--pasword",
                           "--passwort",
                           "--pwd",
                           "--pass-word",
                           "--passowrd=x",
                           "-password",
                           "-pw",
                           "--router-password",
                           "--ssh-password",
                           "--sshpw",
                           "--passphrase",
                           "--password-env",
                           "--password-file",  // known options are looked up first
                           "\xE2\x80\x94password",
                           "\xE2\x80\x93pass",
                           "-\xE2\x80\x93pw=x",
                           "--pa-ss-word",
                           "--passwodr",
                           "--pasxword",
                           "--pas_word"}) {
    EXPECT_TRUE(is_password_option(word)) << word;
  }
  for (const char* word : {"--port", "--page", "--parallel", "--print", "--practice", "password",
                           "pw", "-p", "--", "-", "--pasword-env", "\xE2\x80\x94", "--pxsxwxrd"}) {
    EXPECT_FALSE(is_password_option(word)) << word;
  }
}

const std::vector<SubcommandWords> kWords = {
    {"preview", {{"--practice"}, {"--print"}, {"--verbose", false}}, 0},
    {"run",
     {{"--practice"},
      {"--port"},
      {"--password-env"},
      {"--password-file"},
      {"--allow-empty-password", false},
      {"--verbose", false},
      {"-h", false},
      {"--help", false}},
     0},
    {"batch", {{"--parallel"}, {"--retries"}}, 1},
};

TEST(ArgumentHints, OneLinePerSlip) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> hints;
  };
  const std::vector<Case> table = {
      {{}, {"name what to do first: preview, run or batch"}},
      {{"--verbose"}, {"name what to do first: preview, run or batch"}},
      {{"rnu", "--practice", "V4"}, {"argument 1 is not a subcommand; did you mean run?"}},
      {{"configure"}, {"argument 1 is not a subcommand (preview, run or batch)"}},
      {{"run", "--practise", "V4"},
       {"argument 2 is not an option of run; did you mean --practice?"}},
      {{"run", "--practise=V4", "--colour"},
       {"argument 2 is not an option of run; did you mean --practice?",
        "argument 3 is not an option of run"}},
      {{"run", "--pasword-env", "X"},
       {"argument 2 is not an option of run; did you mean --password-env?"}},
      {{"run", "--allow-empty-pasword"},
       {"argument 2 is not an option of run; did you mean --allow-empty-password?"}},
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

// The positions the parser's refusal names instead of the words: every word it has no place for,
// and the word after what may be a password option, whatever that word looks like.
TEST(UnexpectedArguments, ThePositionsOfEveryWordWithoutAPlace) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::size_t> positions;
  };
  const std::vector<Case> table = {
      {{"run", "--practice", "V4"}, {}},
      {{"run", "--practice", "V4", "-p", "S3cr3tPW"}, {4, 5}},
      {{"run", "S3cr3tPW", "--practice", "V4"}, {2}},
      {{"run", "--practice", "V4", "--password", "--verbose"}, {4, 5}},
      {{"run", "--router-password=S3cr3tPW", "--verbose"}, {2}},
      {{"run", "--ssh-password", "S3cr3tPW"}, {2, 3}},
      {{"run", "\xE2\x80\x94password", "S3cr3tPW"}, {2, 3}},
      {{"run", "--port", "--password"}, {}},  // the value of --port, however it looks
      {{"run", "--colour", "red"}, {2, 3}},
      {{"batch", "jobs.csv", "--parallel", "2"}, {}},
      {{"batch", "jobs.csv", "more.csv"}, {3}},
      {{"batch", "--", "-jobs.csv"}, {}},
      {{"rnu", "--practice", "V4"}, {1}},
      {{"--pw", "S3cr3tPW", "run"}, {1, 2}},
      {{"--help"}, {}},
  };
  for (const auto& [arguments, positions] : table) {
    EXPECT_EQ(unexpected_arguments(arguments, kWords), positions)
        << ::testing::PrintToString(arguments);
  }
  EXPECT_TRUE(holds_password_option({"run", "--pasword", "x"}, kWords));
  EXPECT_TRUE(holds_password_option({"--pw", "x", "run"}, kWords));
  EXPECT_FALSE(
      holds_password_option({"run", "--password-env", "X", "--password-file", "Y"}, kWords));
  EXPECT_FALSE(holds_password_option({"run", "--port", "--password"}, kWords));
  EXPECT_EQ(unexpected_argument_line(7), "argument 7 was not expected; it is not shown");
}

}  // namespace
}  // namespace cpe
