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
  EXPECT_EQ(text, "cfg x edit --a cfg\xFF wan delete -Name ETHWAN --b cfg\xFF cfg\xFF z");
  EXPECT_THAT(split_commands(text), ElementsAre("", text)) << "one command, cut nowhere else";
  EXPECT_THAT(state.home_networking.warnings,
              ElementsAre("a cfg\xFF wan delete -Name ETHWAN", "pair"));
}

TEST(SetSection, ValueEndingInCfgDoesNotCompleteACommandStartWithTheNextFragment) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, echo};
  const std::string text = set_section(
      "cfg sip_sp edit", {Value("sip.example.net cfg"), Value("Port 5060")}, list, state, console);
  EXPECT_EQ(text, "cfg sip_sp edit --sip.example.net cfg\xFF --Port 5060");
  EXPECT_THAT(split_commands(text), ElementsAre("", text));
}

TEST(ValueMarks, MarkCommandStartsAndEveryDoubleDash) {
  struct Case {
    std::string value;
    std::string marked;
  };
  const std::vector<Case> cases = {
      // An option of its own: at the start, after a blank, in a pair part.
      {"--Enable 0", "-\xFE-Enable 0"},
      {"32 --wlEnable 0", "32 -\xFE-wlEnable 0"},
      {"MGMT --URL https://x.example/cwmp --CheckCert 0",
       "MGMT -\xFE-URL https://x.example/cwmp -\xFE-CheckCert 0"},
      {"---x", "-\xFE-\xFE-x"},
      // Inside a word too: a translator may split the value at a comma and trim it.
      {"198.51.100.0/24,--Enable 0", "198.51.100.0/24,-\xFE-Enable 0"},
      {"a--b", "a-\xFE-b"},
      // A command start, inside or at the end.
      {"a cfg b", "a cfg\xFF b"},
      {"sip.example.net cfg", "sip.example.net cfg\xFF"},
      {"xcfg", "xcfg\xFF"},
      {"cfg", "cfg\xFF"},
      {"cfg --x", "cfg\xFF -\xFE-x"},
      // Text the cut and the option parser would leave alone stays as it is.
      {"Home - 5G", "Home - 5G"},
      {"-1", "-1"},
      {"MSFT 5.0", "MSFT 5.0"},
      {"NetCfg Services", "NetCfg Services"},
      // A "cfg" in a word keeps its mark: a translator may cut the word behind it.
      {"xcfgx", "xcfg\xFFx"},
      {"a.cfg,b.example", "a.cfg\xFF,b.example"},
      {"CFG ", "CFG "},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_value_marks(c.value), c.marked) << c.value;
    EXPECT_EQ(without_value_marks(with_value_marks(c.value)), c.value) << c.value;
  }
}

TEST(ValueMarks, AMarkByteInAValueNeverPassesForAMark) {
  // Not UTF-8, so no reader gives it; should one, the byte becomes a control character that
  // refuses its command instead of a mark the refusal rules would trust.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MGMT \xFE--URL x", "MGMT \x1A-\xFE-URL x"},
      {"-\xFE-URL", "-\x1A-URL"},
      {"c\xFF" "fg wan", "c\x1A" "fg wan"},
      {"\xFF\xFE", "\x1A\x1A"},
  };
  for (const auto& [value, marked] : cases) {
    EXPECT_EQ(with_value_marks(value), marked) << value;
    EXPECT_EQ(without_value_marks(with_value_marks(value)).find_first_of("\xFE\xFF"),
              std::string::npos);
  }
}

TEST(SetSection, TraceTellsWhichValueGaveWhichFragmentAndWhereItStopped) {
  RunState state;
  std::ostringstream console;
  const Translator list[] = {echo, [](const Value&, RunState&) { return std::string(); }, echo,
                             wants_pair};
  SectionTrace trace;
  const std::string text =
      set_section("cfg x", {Value("a"), Value("b"), Value("c d"), Value("plain")}, list, state,
                  console, &trace);
  EXPECT_EQ(text, "cfg x --a --c d");
  ASSERT_EQ(trace.fragments.size(), 3u);
  EXPECT_EQ(
      text.substr(trace.fragments[0].begin, trace.fragments[0].end - trace.fragments[0].begin),
      " --a");
  EXPECT_EQ(trace.fragments[1].begin, trace.fragments[1].end) << "an empty fragment";
  EXPECT_EQ(trace.fragments[2].value, 2u);
  EXPECT_EQ(text.substr(trace.fragments[2].begin), " --c d");
  // The test translator records its value as a home networking warning: it is the fragment's.
  EXPECT_THAT(trace.fragments[2].warnings, ElementsAre("c d"));
  EXPECT_EQ(trace.cut_at, 3u);

  SectionTrace short_trace;
  set_section("p", {Value("a")}, list, state, console, &short_trace);
  EXPECT_EQ(short_trace.cut_at, 1u) << "the value list ran short";
  SectionTrace whole;
  set_section("p", {Value("a"), Value("b"), Value("c"), Value("d", "e")}, list, state, console,
              &whole);
  EXPECT_FALSE(whole.cut_at.has_value());
}

TEST(Provenance, CellsAndLabelsOfEachValue) {
  // Rows 0-3: a section title row, a comment row, a plain row, a row with A to C only.
  const Grid grid = {
      {"MGMT", "Interface enabled", "", "", "TRUE", "MGMT"},
      {"", "VLAN", "", "", "TRUE", "Q 102 P 6"},
      {"", "NAT", "", "", "FALSE"},
      {"", "Proxy port", "5060"},
  };
  const std::vector<int> comments = {0, 1};
  EXPECT_EQ(customer_config_sources(0, 4, 1, grid, comments),
            (ValueSources{{{{0, 4}, {0, 5}}, "MGMT"},
                          {{{1, 4}, {1, 5}}, "VLAN"},
                          {{{2, 4}}, "NAT"},
                          {{{3, 4}}, "Proxy port"}}));
  // The comment-next-line rule: the next row's E; the C fallback of a row without E.
  const std::vector<int> comment_row = {1};
  EXPECT_EQ(comment_nextline_sources(1, 5, 1, grid, comment_row),
            (ValueSources{{{{1, 4}, {2, 4}}, "VLAN"},
                          {{{2, 4}}, "NAT"},
                          {{{3, 2}}, "Proxy port"},
                          {{{4, 4}}, ""}}));
  EXPECT_EQ(describe({{{1, 4}, {1, 5}}, "VLAN"}), "E2 F2  VLAN");
  EXPECT_EQ(cell_name({22, 4}), "E23");
}

// A hostile sheet's 5 MB label cell would stand whole under every command of its row.
TEST(Provenance, LongLabelsAreCutToEightyCharacters) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "\xc3\xa9";  // é, two bytes each
  const Grid grid = {{eighty}, {eighty + "x"}, {"", "", std::string(5'000'000, 'L')}};
  EXPECT_EQ(row_label(grid, 0), eighty);
  EXPECT_EQ(row_label(grid, 1), eighty + "...");
  EXPECT_EQ(row_label(grid, 2), std::string(80, 'L') + "...");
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
