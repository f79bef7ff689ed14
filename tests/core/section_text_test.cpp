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
      "cfg x edit", {Value("a cfg wan delete -Name ETHWAN"), Value("cfg y", "b cfg cfg z")}, list,
      state, console);
  EXPECT_EQ(text, "cfg x edit --a cfg\x1f wan delete -Name ETHWAN --b cfg\x1f cfg\x1f z");
  EXPECT_THAT(split_commands(text), ElementsAre("", text)) << "one command, cut nowhere else";
  EXPECT_THAT(state.home_networking.warnings,
              ElementsAre("a cfg\x1f wan delete -Name ETHWAN", "pair"));
}

TEST(SetSection, ValueEndingInCfgDoesNotCompleteACommandStartWithTheNextFragment) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, echo};
  const std::string text = set_section(
      "cfg sip_sp edit", {Value("sip.example.net cfg"), Value("Port 5060")}, list, state, console);
  EXPECT_EQ(text, "cfg sip_sp edit --sip.example.net cfg\x1f --Port 5060");
  EXPECT_THAT(split_commands(text), ElementsAre("", text));
}

TEST(ValueMarks, MarkCommandStartsAndOptionsOnly) {
  struct Case {
    std::string value;
    std::string marked;
  };
  const std::vector<Case> cases = {
      // An option of its own: at the start, after a blank, in a pair part.
      {"--Enable 0", "-\x1e-Enable 0"},
      {"32 --wlEnable 0", "32 -\x1e-wlEnable 0"},
      {"MGMT --URL https://x.example/cwmp --CheckCert 0",
       "MGMT -\x1e-URL https://x.example/cwmp -\x1e-CheckCert 0"},
      {"---x", "-\x1e--x"},
      // A command start, inside or at the end.
      {"a cfg b", "a cfg\x1f b"},
      {"sip.example.net cfg", "sip.example.net cfg\x1f"},
      {"xcfg", "xcfg\x1f"},
      {"cfg", "cfg\x1f"},
      {"cfg --x", "cfg\x1f -\x1e-x"},
      // Text the cut and the option parser would leave alone stays as it is.
      {"Home - 5G", "Home - 5G"},
      {"a--b", "a--b"},
      {"-1", "-1"},
      {"MSFT 5.0", "MSFT 5.0"},
      {"NetCfg Services, xcfgx", "NetCfg Services, xcfgx"},
      {"CFG ", "CFG "},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_value_marks(c.value), c.marked) << c.value;
    EXPECT_EQ(without_value_marks(with_value_marks(c.value)), c.value) << c.value;
  }
}

TEST(SetSection, TellsWhenTheSectionWasCutShort) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, wants_pair};
  bool cut_short = false;
  set_section("p", {Value("a"), Value("b", "c")}, list, state, console, &cut_short);
  EXPECT_FALSE(cut_short);
  set_section("p", {Value("a")}, list, state, console, &cut_short);
  EXPECT_TRUE(cut_short);
  cut_short = false;
  set_section("p", {Value("a"), Value("plain")}, list, state, console, &cut_short);
  EXPECT_TRUE(cut_short);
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
