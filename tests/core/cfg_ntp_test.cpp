#include "core/cfg_sections/cfg_ntp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"
#include "support/section_assembly.h"

namespace cpe::cfg_ntp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kDisabled = "NTP is currently disabled in this version.";
constexpr const char* kClear =
    "cfg time edit --NTPServer1 None --NTPServer2 None --NTPServer3 None --NTPServer4 None "
    "--NTPServer5 None";

TEST(DisabledNtp, EveryValueAddsOneWarningAndNothingElse) {
  State state;
  for (const char* text : {"", "pool.ntp.org, time.example.com", "false"}) {
    EXPECT_EQ(disabled_ntp(text, state), "");
  }
  EXPECT_THAT(state.warnings, ElementsAre(kDisabled, kDisabled, kDisabled));
}

TEST(NtpSection, BothLayoutsGiveEmptyTextAndOneWarningPerRun) {
  for (std::string_view practice : kPractices) {
    Grid grid(120);
    const int row = practice == kBestPracticeV4 ? 114 : 103;
    grid[row] = testing::row_e("pool.ntp.org");
    RunState state;
    choose_layout(target_of(practice, kZyxelAX7501), state);
    std::ostringstream console;
    const ValueList values = testing::extract_section(state, grid, "ntp", console);
    EXPECT_EQ(testing::assemble(state, make_sections().at("ntp"), values, "ntp", console), "")
        << practice;
    EXPECT_THAT(state.ntp.warnings, ElementsAre(kDisabled)) << practice;
    EXPECT_EQ(console.str(), "") << practice;
  }
  EXPECT_THAT(RunState{}.ntp.warnings, IsEmpty());
}

TEST(SplitNtpEntries, PiecesWithADotBetweenWhiteSpaceCommasAndColons) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"pool.ntp.org", {"pool.ntp.org"}},
      {"ntp1.example.com, ntp2.example.com", {"ntp1.example.com", "ntp2.example.com"}},
      {"pool.ntp.org:123", {"pool.ntp.org"}},
      {"a.b\tc.d\ne.f,,g.h", {"a.b", "c.d", "e.f", "g.h"}},
      {"10.0.0.1;10.0.0.2", {"10.0.0.1;10.0.0.2"}},
      {"localhost, time", {}},
      {"", {}},
  };
  for (const auto& [text, entries] : cases) {
    EXPECT_EQ(split_ntp_entries(text), entries) << '"' << text << '"';
  }
}

TEST(SetNtp, WordListsThenServerNames) {
  const State quiet;
  const std::string servers = std::string(kClear) + " cfg time edit";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"true", ""},
      {"", ""},
      {" N / A ", ""},
      {"JA", ""},
      {"1", ""},
      {"No", kClear},
      {"NYET", kClear},
      {"-1", kClear},
      {"n u l l", kClear},
      {"localhost", ""},
      {"pool.ntp.org", servers + " --NTPServer1 pool.ntp.org"},
      {"a.ntp, b.ntp c.ntp:123",
       servers + " --NTPServer1 a.ntp --NTPServer2 b.ntp --NTPServer3 c.ntp"},
      {"s1.x s2.x s3.x s4.x s5.x s6.x",
       servers + " --NTPServer1 s1.x --NTPServer2 s2.x --NTPServer3 s3.x --NTPServer4 s4.x "
                 "--NTPServer5 s5.x --NTPServer6 s6.x"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(set_ntp(text, quiet), expected) << '"' << text << '"';
  }
}

TEST(SetNtp, ClearsTheSlotsInACommandOfItsOwnAndPrintsTheCell) {
  std::ostringstream console;
  const State state{{}, &console};
  EXPECT_THAT(
      split_commands(set_ntp("pool.ntp.org", state)),
      ElementsAre("", std::string(kClear) + " ", "cfg time edit --NTPServer1 pool.ntp.org"));
  EXPECT_EQ(console.str(), "pool.ntp.org\n");
  EXPECT_THAT(state.warnings, IsEmpty());
}

}  // namespace
}  // namespace cpe::cfg_ntp
