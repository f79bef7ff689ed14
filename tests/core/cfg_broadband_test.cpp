#include "core/cfg_sections/cfg_broadband.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/extraction.h"
#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"

namespace cpe::cfg_broadband {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::row_e;
using testing::row_ef;

constexpr const char* kVlanWarning =
    "VLAN was set to \"Enabled\", but no VLAN ID (802.11q) was given. \n Supply two numbers in "
    "comment section in sheet (first number Q, second number P)";

TEST(WordTests, IgnoreCaseAndBlanksButNothingElse) {
  struct Case {
    const char* text;
    bool is_true;
    bool is_false;
    bool not_applicable;
  };
  const std::vector<Case> cases = {
      {"TRUE", true, false, false},
      {"Y E S", true, false, false},
      {"1", true, false, false},
      {"Ja", true, false, false},
      {"Hostname + Interface", true, false, false},
      {"False", false, true, false},
      {" 0 ", false, true, false},
      {"-1", false, true, false},
      {"NULL", false, true, false},
      {"nil", false, true, false},
      {"None", false, true, false},
      {"nei", false, true, false},
      {"Nyet", false, true, false},
      {"NO", false, true, false},
      {"N / A", false, false, true},
      {"n/a", false, false, true},
      {"na", false, false, false},
      {"N/A.", false, false, false},
      {"yes\t", false, false, false},  // only the space character is a blank
      {"yes please", false, false, false},
      {"2", false, false, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_true(c.text), c.is_true) << '"' << c.text << '"';
    EXPECT_EQ(is_false(c.text), c.is_false) << '"' << c.text << '"';
    EXPECT_EQ(not_applicable(c.text), c.not_applicable) << '"' << c.text << '"';
  }
  EXPECT_EQ(clean_string(" Dual Stack\t"), "dualstack\t");
}

TEST(SwitchTranslators, TrueWordFalseWordOrNothing) {
  struct Case {
    std::string (*translator)(std::string_view);
    const char* on;
    const char* off;
  };
  const std::vector<Case> cases = {
      {set_opt43, " --option43Enable 1 ", " --option43Enable 0 "},
      {apply_as_default_gateway, " --sysGwEnable 1", " --sysGwEnable 0"},
      {ipv6_as_default_gateway, " --sysGw6Enable 1", " --sysGw6Enable 0"},
      {set_nat, " --NatEnable 1", " --NatEnable 0"},
      {set_igmp_proxy, " --IGMPEnable 1", " --IGMPEnable 0"},
      {set_bridge_mode, " --Mode IP_Bridged", " --Mode IP_Routed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.translator("T R U E"), c.on);
    EXPECT_EQ(c.translator("yes"), c.on);
    EXPECT_EQ(c.translator("No"), c.off);
    EXPECT_EQ(c.translator("0"), c.off);
    EXPECT_EQ(c.translator("n/a"), "");
    EXPECT_EQ(c.translator("enabled"), "");
    EXPECT_EQ(c.translator(""), "");
  }
}

TEST(AddBroadband, AddEditOrDeleteByStateAndNamedInterface) {
  struct Case {
    const char* state;
    const char* comment;
    const char* command;
    const char* default_after;
  };
  const std::vector<Case> cases = {
      {"TRUE", "IPTV", "cfg wan edit --Name IPTV --Enable 1 ", "IPTV"},
      {"no", "IPTV", "cfg wan edit --Name IPTV --Enable 0 ", "IPTV"},
      {"yes", "WAN2", "cfg wan add --Name WAN2 --Enable 1 --Type ETH --Mode IP_Routed ", "WAN2"},
      {"0", "WAN2", "cfg wan add --Name WAN2 --Enable 0 --Type ETH --Mode IP_Routed ", "WAN2"},
      {"true", "", "cfg wan add --Name MGMT --Enable 1 --Type ETH --Mode IP_Routed ", "MGMT"},
      {"false", "", "cfg wan add --Name MGMT --Enable 0 --Type ETH --Mode IP_Routed ", "MGMT"},
      // Names are compared as typed.
      {"true", "ethwan", "cfg wan add --Name ethwan --Enable 1 --Type ETH --Mode IP_Routed ",
       "ethwan"},
      {"N / A", "IPTV", "cfg wan delete IPTV", "IPTV"},
      {"n/a", "WAN2", "", "WAN2"},
      {"n/a", "", "", "MGMT"},
      {"maybe", "IPTV", "", "IPTV"},
      {"", "", "", "MGMT"},
  };
  for (const Case& c : cases) {
    State state;
    state.existing_interfaces = {"ETHWAN", "IPTV"};
    state.current_default_interface = "MGMT";
    EXPECT_EQ(add_broadband(Value(c.state, c.comment), state), c.command)
        << c.state << " / " << c.comment;
    EXPECT_EQ(state.current_default_interface, c.default_after) << c.state << " / " << c.comment;
  }
}

TEST(AddBroadband, UnnamedSectionAddsEvenWhenTheDefaultInterfaceExists) {
  State state;
  state.existing_interfaces = {"ETHWAN"};
  state.current_default_interface = "ETHWAN";
  EXPECT_EQ(add_broadband(Value("true", ""), state),
            "cfg wan add --Name ETHWAN --Enable 1 --Type ETH --Mode IP_Routed ");
}

TEST(AddBroadband, EmptyCommentIsFoundOnlyAsAnEmptyName) {
  State state;
  state.existing_interfaces = {"ETHWAN", ""};
  state.current_default_interface = "ETHWAN";
  EXPECT_EQ(add_broadband(Value("true", ""), state), "cfg wan edit --Name  --Enable 1 ");
  EXPECT_EQ(add_broadband(Value("n/a", ""), state), "cfg wan delete ");
}

TEST(AddBroadband, PlainTextIsAnIndexError) {
  State state;
  EXPECT_THROW(add_broadband(Value("true"), state), IndexError);
  EXPECT_THROW(edit_broadband(Value("true")), IndexError);
}

TEST(EditBroadband, OnlyTrueAndFalseWords) {
  EXPECT_EQ(edit_broadband(Value("Yes", "WAN2")), "cfg wan edit --Name WAN2 --Enable 1 ");
  EXPECT_EQ(edit_broadband(Value("nyet", "WAN2")), "cfg wan edit --Name WAN2 --Enable 0 ");
  EXPECT_EQ(edit_broadband(Value("n/a", "WAN2")), "");
}

TEST(SetOpt60, CommentIsTheValueElseHostnameAndInterface) {
  struct Case {
    const char* state;
    const char* comment;
    const char* fragment;
    bool console_line;
  };
  const std::vector<Case> cases = {
      {"true", "vendor class x", " --option60Enable 1 --option60Value vendor class x", false},
      {"Hostname+Interface", "MyVC", " --option60Enable 1 --option60Value MyVC", false},
      {"no", "MyVC", " --option60Enable 0", false},
      {"maybe", "MyVC", "", false},
      {"Hostname + Interface", "", " --option60Enable 1 --option60Value AX7501-ETHWAN", true},
      {"yes", "", " --option60Enable 1", false},
      {"nei", "", " --option60Enable 0", false},
      {"", "", "", false},
  };
  for (const Case& c : cases) {
    State state;
    state.hostname = "AX7501";
    state.current_default_interface = "ETHWAN";
    std::ostringstream console;
    state.console = &console;
    EXPECT_EQ(set_opt60(Value(c.state, c.comment), state), c.fragment)
        << c.state << " / " << c.comment;
    EXPECT_EQ(console.str(),
              c.console_line ? "Found no comment with hostname, will use the interface\n" : "")
        << c.state << " / " << c.comment;
  }
}

TEST(SetOpt60, WithoutAConsoleTheLineIsDiscarded) {
  State state;
  state.hostname = "EX5601-T0";
  state.current_default_interface = "IPTV";
  EXPECT_EQ(set_opt60(Value("hostname+interface", ""), state),
            " --option60Enable 1 --option60Value EX5601-T0-IPTV");
  EXPECT_THROW(set_opt60(Value("true"), state), IndexError);
}

TEST(SetVlan, FirstTwoDigitRunsAreIdentifierAndPriority) {
  struct Case {
    const char* state;
    const char* comment;
    const char* fragment;
  };
  const std::vector<Case> cases = {
      {"yes", "Q 101 P 1", " --VLANEnable 1 --VLANID 101 --VLANPriority 1"},
      {"true", "VLAN 10 prio 5", " --VLANEnable 1 --VLANID 10 --VLANPriority 5"},
      {"true", "Q10/P5", " --VLANEnable 1 --VLANID 10 --VLANPriority 5"},
      {"true", "10-5", " --VLANEnable 1 --VLANID 10 --VLANPriority 5"},
      {"true", "10, 5, 3", " --VLANEnable 1 --VLANID 10 --VLANPriority 5"},
      {"true", "007", " --VLANEnable 1 --VLANID 007"},
      {"1", "VLAN 99999", " --VLANEnable 1 --VLANID 99999"},
      {"false", "Q 101 P 1", " --VLANEnable 0"},
      {"No", "", " --VLANEnable 0"},
      {"maybe", "Q 101 P 1", ""},
      {"n/a", "", ""},
  };
  for (const Case& c : cases) {
    State state;
    EXPECT_EQ(set_vlan(Value(c.state, c.comment), state), c.fragment)
        << c.state << " / " << c.comment;
    EXPECT_THAT(state.warnings, IsEmpty()) << c.state << " / " << c.comment;
  }
}

TEST(SetVlan, SwitchedOnWithoutDigitsWarnsAndAddsNothing) {
  // Digits of other scripts are not VLAN numbers the router would take.
  for (const char* comment : {"", "Q P", "\u0661\u0660"}) {
    State state;
    EXPECT_EQ(set_vlan(Value("TRUE", comment), state), "") << comment;
    EXPECT_THAT(state.warnings, ElementsAre(kVlanWarning)) << comment;
  }
  State state;
  EXPECT_THROW(set_vlan(Value("true"), state), IndexError);
}

TEST(SetIpDualStack, FirstMatchingTestDecides) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"IPv4 + IPv6", " --ipMode DualStack"},
      {"IPv6/IPv4", " --ipMode DualStack"},
      {"IPv6 only", " --ipMode IPv6"},
      {"I P v 6", " --ipMode IPv6"},
      {"IPv4", " --ipMode IPv4"},
      {"ipv4 false", " --ipMode IPv4"},
      {"True", " --ipMode DualStack"},
      {"Dual Stack", " --ipMode DualStack"},
      {"False", " --ipMode IPv4"},
      {"IPv6 false", " --ipMode IPv6"},
      {"dual", ""},
      {"", ""},
  };
  for (const auto& [text, fragment] : cases) EXPECT_EQ(set_ip_dual_stack(text), fragment) << text;
}

// A broadband section as the run builds it: the layout's rows filled from `rows`, extraction,
// assembly with the layout's list, cutting into commands.
struct SectionResult {
  std::vector<std::string> commands;
  std::string console;
};

SectionResult broadband_section(const std::string& prefix, const std::vector<Row>& rows,
                                RunState& state) {
  const SectionLayout& layout = state.traversal_dict.at(prefix);
  Grid grid(static_cast<std::size_t>(layout.start));
  grid.insert(grid.end(), rows.begin(), rows.end());
  std::ostringstream console;
  state.broadband.console = &console;
  const ValueList values =
      assign_customer_config(layout.start, layout.end, 1, grid, layout.comment_rows, console);
  const std::string text = set_section("", values, layout.functions, state, console);
  state.broadband.console = nullptr;
  return {split_commands(text), console.str()};
}

TEST(BroadbandSection, WorkedExampleV4AddsEthwan) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  state.broadband.existing_interfaces = {"ETHWAN"};
  state.broadband.current_default_interface = "ETHWAN";
  const SectionResult result =
      broadband_section("wan",
                        {row_ef("TRUE", ""), row_e("True"), row_ef("Hostname + Interface", ""),
                         row_ef("yes", "Q 101 P 1"), row_e("Yes"), row_e("No"), row_e("1"),
                         row_e("False"), row_e("IPv4")},
                        state);
  EXPECT_THAT(result.commands,
              ElementsAre("",
                          "cfg wan add --Name ETHWAN --Enable 1 --Type ETH --Mode IP_Routed  "
                          "--option43Enable 1  --option60Enable 1 --option60Value AX7501-ETHWAN "
                          "--VLANEnable 1 --VLANID 101 --VLANPriority 1 --sysGwEnable 1 "
                          "--sysGw6Enable 0 --NatEnable 1 --IGMPEnable 0 --ipMode IPv4"));
  EXPECT_EQ(result.console, "Found no comment with hostname, will use the interface\n");
  EXPECT_THAT(state.broadband.warnings, IsEmpty());
}

TEST(BroadbandSection, Option43OnAndOption60OffLeaveDoubleBlanks) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  state.broadband.current_default_interface = "ETHWAN";
  const SectionResult result =
      broadband_section("wan",
                        {row_ef("false", ""), row_e("yes"), row_ef("no", ""), row_ef("no", ""),
                         row_e(""), row_e(""), row_e(""), row_e(""), row_e("")},
                        state);
  EXPECT_THAT(result.commands,
              ElementsAre("",
                          "cfg wan add --Name ETHWAN --Enable 0 --Type ETH --Mode IP_Routed  "
                          "--option43Enable 1  --option60Enable 0 --VLANEnable 0"));
}

TEST(BroadbandSection, DeletedInterfaceStillCarriesTheLaterArguments) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  state.broadband.existing_interfaces = {"ETHWAN", "IPTV"};
  state.broadband.current_default_interface = "IPTV";
  const SectionResult result =
      broadband_section("iptv",
                        {row_ef("N/A", "IPTV"), row_e(""), row_ef("", ""), row_ef("", ""),
                         row_e(""), row_e(""), row_e("no"), row_e("true"), row_e(""), row_e("")},
                        state);
  EXPECT_THAT(result.commands, ElementsAre("", "cfg wan delete IPTV --NatEnable 0 --IGMPEnable 1"));
}

TEST(BroadbandSection, UnknownStateSendsBareArgumentsWithoutACommand) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  const SectionResult result =
      broadband_section("iptv",
                        {row_ef("maybe", "IPTV"), row_e(""), row_ef("", ""), row_ef("", ""),
                         row_e(""), row_e(""), row_e("no"), row_e(""), row_e(""), row_e("")},
                        state);
  EXPECT_THAT(result.commands, ElementsAre(" --NatEnable 0"));
}

TEST(BroadbandSection, MgmtOption60NamesTheDeviceAndTheSectionInterface) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelEX5601T0), state);
  state.broadband.existing_interfaces = {"ETHWAN"};
  const std::vector<Row> tail = {row_ef("hostname+interface", ""), row_ef("no", "")};
  auto rows = [&](const char* name) {
    std::vector<Row> r = {row_ef("true", name), row_e("")};
    r.insert(r.end(), tail.begin(), tail.end());
    for (int i = 0; i < 6; ++i) r.push_back(row_e(""));
    return r;
  };

  state.broadband.current_default_interface = "MGMT";
  EXPECT_THAT(broadband_section("mgmt", rows(""), state).commands,
              ElementsAre("",
                          "cfg wan add --Name MGMT --Enable 1 --Type ETH --Mode IP_Routed  "
                          "--option60Enable 1 --option60Value EX5601-T0-MGMT --VLANEnable 0"));

  // The named interface became the default before option 60 read it.
  state.broadband.current_default_interface = "MGMT";
  EXPECT_THAT(broadband_section("mgmt", rows("WAN2"), state).commands,
              ElementsAre("",
                          "cfg wan add --Name WAN2 --Enable 1 --Type ETH --Mode IP_Routed  "
                          "--option60Enable 1 --option60Value EX5601-T0-WAN2 --VLANEnable 0"));
  EXPECT_EQ(state.broadband.current_default_interface, "WAN2");
}

TEST(BroadbandSection, VlanWithoutIdWarnsAndTheCommandGoesOn) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  state.broadband.current_default_interface = "MGMT";
  const SectionResult result = broadband_section(
      "mgmt",
      {row_ef("true", ""), row_e(""), row_ef("", ""), row_ef("true", "tagged"), row_e("yes"),
       row_e(""), row_e(""), row_e(""), row_e(""), row_e("Dual Stack")},
      state);
  EXPECT_THAT(result.commands,
              ElementsAre("",
                          "cfg wan add --Name MGMT --Enable 1 --Type ETH --Mode IP_Routed  "
                          "--sysGwEnable 1 --ipMode DualStack"));
  EXPECT_THAT(state.broadband.warnings, ElementsAre(kVlanWarning));
}

TEST(BroadbandSection, BridgeV4AddedInterfaceCarriesBothModes) {
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  state.broadband.existing_interfaces = {"IPTV"};
  state.broadband.current_default_interface = "BRIDGE";
  EXPECT_THAT(
      broadband_section("bridge", {row_ef("yes", ""), row_ef("yes", "Q 20"), row_e("yes")}, state)
          .commands,
      ElementsAre("",
                  "cfg wan add --Name BRIDGE --Enable 1 --Type ETH --Mode IP_Routed  "
                  "--VLANEnable 1 --VLANID 20 --Mode IP_Bridged"));
  // An edited interface carries only the bridge row's mode.
  EXPECT_THAT(
      broadband_section("bridge", {row_ef("yes", "IPTV"), row_ef("no", ""), row_e("no")}, state)
          .commands,
      ElementsAre("", "cfg wan edit --Name IPTV --Enable 1  --VLANEnable 0 --Mode IP_Routed"));
}

TEST(BroadbandSection, V3WanHasNoGatewayRows) {
  RunState state;
  choose_layout(target_of(kBestPracticeV3, kZyxelAX7501), state);
  state.broadband.existing_interfaces = {"ETHWAN"};
  state.broadband.current_default_interface = "ETHWAN";
  const SectionResult result =
      broadband_section("wan",
                        {row_ef("true", "ETHWAN"), row_e("false"), row_ef("true", "zyxel cpe"),
                         row_ef("no", ""), row_e("true"), row_e("false"), row_e("ipv6")},
                        state);
  EXPECT_THAT(result.commands,
              ElementsAre("",
                          "cfg wan edit --Name ETHWAN --Enable 1  --option43Enable 0  "
                          "--option60Enable 1 --option60Value zyxel cpe --VLANEnable 0 "
                          "--NatEnable 1 --IGMPEnable 0 --ipMode IPv6"));
}

TEST(BroadbandSection, PlainTextWhereAPairBelongsEndsTheAssembly) {
  // A comment row missing from the layout would hand the VLAN translator a plain text.
  RunState state;
  state.broadband.current_default_interface = "ETHWAN";
  const ValueList values = {Value("true", ""), Value("true"), Value("no", ""), Value("true"),
                            Value("yes")};
  std::ostringstream console;
  const std::string text = set_section("", values, wan_set_functions4(), state, console);
  EXPECT_EQ(text,
            "cfg wan add --Name ETHWAN --Enable 1 --Type ETH --Mode IP_Routed  --option43Enable 1 "
            " --option60Enable 0");
  EXPECT_EQ(console.str(), "Index error in set section!\n");
}

TEST(BroadbandLists, LengthsMatchTheLayoutRanges) {
  const std::vector<std::pair<LayoutMap, std::vector<std::string>>> layouts = {
      {layout_map(kGenericV4Layout), {"wan", "mgmt", "iptv", "bridge", "wanvoip"}},
      {layout_map(kGenericV3Layout), {"wan", "mgmt", "iptv", "bridge", "wanvoip"}},
  };
  for (const auto& [layout, prefixes] : layouts) {
    for (const std::string& prefix : prefixes) {
      const SectionLayout& section = layout.at(prefix);
      EXPECT_EQ(section.functions.size(), static_cast<std::size_t>(section.end - section.start))
          << prefix;
    }
  }
  EXPECT_EQ(wan_set_functions4().size(), 9u);
  EXPECT_EQ(wan_add_functions4().size(), 10u);
  EXPECT_EQ(wan_add_bridge4().size(), 3u);
  EXPECT_EQ(wan_set_functions3().size(), 7u);
  EXPECT_EQ(wan_add_functions3().size(), 7u);
  EXPECT_TRUE(wan_add_bridge3().empty());
}

}  // namespace
}  // namespace cpe::cfg_broadband
