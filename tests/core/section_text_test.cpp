#include "core/section_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/run_state.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;

// Test translators record each call in the run state so the test can see which ones ran.
std::string echo(const Value& value, RunState& state) {
  state.home_networking.warnings.push_back(value.text());
  return " --" + value.text();
}

std::string wants_pair(const Value& value, RunState& state) {
  state.home_networking.warnings.push_back("pair");
  return " --" + value.comment();
}

std::string wants_text(const Value& value, RunState&) { return value.text(); }

TEST(SetSection, AppendsOneFragmentPerValue) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, echo};
  EXPECT_EQ(set_section("cfg x edit", {Value("A 1"), Value("B")}, list, state, console),
            "cfg x edit --A 1 --B");
  EXPECT_EQ(console.str(), "");
}

TEST(SetSection, ShortValueListStopsBeforeTheLastTranslator) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, echo, echo};
  EXPECT_EQ(set_section("p", {Value("a"), Value("b")}, list, state, console), "p --a --b");
  EXPECT_EQ(console.str(), "Index error in set section!\n");
}

TEST(SetSection, LongValueListIgnoresTheExtraValues) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo};
  EXPECT_EQ(set_section("", {Value("a"), Value("b"), Value("c")}, list, state, console), " --a");
  EXPECT_EQ(console.str(), "");
  EXPECT_THAT(state.home_networking.warnings, ElementsAre("a"));
}

TEST(SetSection, IndexErrorInATranslatorKeepsTheTextBuiltSoFar) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, wants_pair, echo};
  EXPECT_EQ(set_section("p", {Value("a"), Value("plain"), Value("c")}, list, state, console),
            "p --a");
  EXPECT_EQ(console.str(), "Index error in set section!\n");
  EXPECT_THAT(state.home_networking.warnings, ElementsAre("a", "pair"))
      << "translators after the failing one are not called";
}

TEST(SetSection, OtherTranslatorFailuresPropagate) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {wants_text};
  EXPECT_THROW(set_section("", {Value("a", "b")}, list, state, console), ValueFormError);
}

TEST(SetSection, EmptyListLeavesTheDefaultPrefix) {
  RunState state;
  std::ostringstream console;
  EXPECT_EQ(set_section("cfg tr69 edit", {Value("x")}, {}, state, console), "cfg tr69 edit");
}

TEST(SetSection, ValueCannotStartACommandOfItsOwn) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, wants_pair};
  const std::string text = set_section(
      "cfg x edit", {Value("a cfg wan delete --Name ETHWAN"), Value("cfg y", "b cfg cfg z")}, list,
      state, console);
  EXPECT_EQ(text, "cfg x edit --a cfg\x1f wan delete --Name ETHWAN --b cfg\x1f cfg\x1f z");
  EXPECT_THAT(split_commands(text), ElementsAre("", text)) << "one command, cut nowhere else";
  EXPECT_THAT(state.home_networking.warnings,
              ElementsAre("a cfg\x1f wan delete --Name ETHWAN", "pair"));
  // Only the exact command start is marked: text the cut would leave alone stays as it is.
  const Translator one[] = {echo};
  EXPECT_EQ(set_section("", {Value("NetCfg Services, xcfg")}, one, state, console),
            " --NetCfg Services, xcfg");
}

TEST(SplitCommands, CutsAtEveryCommandStart) {
  struct Case {
    const char* text;
    std::vector<std::string> commands;
  };
  const std::vector<Case> cases = {
      {"cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer --DHCP_AutoReserveLanIp 1 "
       "--DHCP_LeaseTime 86400 --DNS_Type FromISPcfg lanadv edit --NATTEnable 0 --UPnPEnable 0",
       {"",
        "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer --DHCP_AutoReserveLanIp "
        "1 "
        "--DHCP_LeaseTime 86400 --DNS_Type FromISP",
        "cfg lanadv edit --NATTEnable 0 --UPnPEnable 0"}},
      {" --Enable 1", {" --Enable 1"}},
      {"", {""}},
      {"cfg sip_sp edit --ProfName my cfg x", {"", "cfg sip_sp edit --ProfName my ", "cfg x"}},
      {"cfg wmm edit --Index 1 --UapsdEnable 1 cfg wlan edit",
       {"", "cfg wmm edit --Index 1 --UapsdEnable 1 ", "cfg wlan edit"}},
      {"cfg cfg ", {"", "cfg ", "cfg "}},
      {"xcfg", {"xcfg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_commands(c.text), c.commands) << c.text;
}

}  // namespace
}  // namespace cpe
