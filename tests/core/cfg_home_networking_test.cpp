#include "core/cfg_sections/cfg_home_networking.h"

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

namespace cpe::cfg_home_networking {
namespace {

using ::testing::ElementsAre;

struct Case {
  std::string input;
  std::string expected;
};

void expect_table(std::string (*translator)(std::string_view), const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(translator(c.input), c.expected) << '"' << c.input << '"';
}

TEST(Isvalid, AddressRule) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"192.168.1.1", true},     {"0.0.0.0", true},    {"255.255.255.255", true},
      {"192.168.001.010", true}, {"00.099.1.1", true}, {"249.250.199.9", true},
      {"256.1.1.1", false},      {"1.2.3", false},     {"1.2.3.4.5", false},
      {"1.2.3.4a", false},       {"", false},          {" 1.2.3.4", false},
      {"1.2.3.4 ", false},       {"1.2.3.4\n", false}, {"1..3.4", false},
      {"0001.2.3.4", false},     {"+1.2.3.4", false},  {"1.2.3.4/24", false},
      {"1.2.3.4:80", false},     {"1.2.3.", false},    {"１.2.3.4", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(isvalid(address), valid) << address;
}

TEST(SetIp, CopiesOnlyValidAddressesUnchanged) {
  expect_table(set_ip, {{"192.168.1.1", " --IPAddress 192.168.1.1"},
                        {"192.168.001.010", " --IPAddress 192.168.001.010"},
                        {"192.168.1.1 ", ""},
                        {"192.168.1.1; reboot", ""},
                        {"", ""}});
}

TEST(SetIgmpSnoopingMode, ComparesAsTyped) {
  expect_table(set_IGMP_snooping_mode, {{"standard", " --IGMPSnoopingMode Standard"},
                                        {"blocking", " --IGMPSnoopingMode Blocking"},
                                        {"disabled", " --IGMPSnoopingMode Disabled"},
                                        {"false", " --IGMPSnoopingMode Disabled"},
                                        {"switched off", " --IGMPSnoopingMode Disabled"},
                                        {"blocking off", " --IGMPSnoopingMode Disabled"},
                                        {"Standard", ""},
                                        {"STANDARD", ""},
                                        {"Disabled", ""},
                                        {"False", ""},
                                        {"FALSE", ""},
                                        {"", ""}});
}

TEST(SetDhcpPool, NeedsTwoValidAddressesAroundTheDash) {
  expect_table(set_DHCP_pool, {{"192.168.1.2-192.168.1.254",
                                " --DHCP_MinAddress 192.168.1.2 --DHCP_MaxAddress 192.168.1.254"},
                               {"10.0.0.1-10.0.0.9-10.0.0.20",
                                " --DHCP_MinAddress 10.0.0.1 --DHCP_MaxAddress 10.0.0.9"},
                               {"192.168.1.2 -192.168.1.254", ""},
                               {"192.168.1.2- 192.168.1.254", ""},
                               {"192.168.1.2", ""},
                               {"192.168.1.2\u2013192.168.1.254", ""},
                               {"192.168.1.2-", ""},
                               {"", ""}});
}

TEST(SetDns, LowerCasedContainment) {
  expect_table(set_DNS, {{"ISP", " --DNS_Type FromISP"},
                         {"Static from ISP", " --DNS_Type FromISP"},
                         {"static", " --DNS_Type Static"},
                         {"DNS Proxy", " --DNS_Type DNSProxy"},
                         {"dynamic", ""},
                         {"", ""}});
}

TEST(SetUpnp, WholeWordsOnly) {
  expect_table(set_UPnP, {{"TRUE", "cfg lanadv edit --NATTEnable 1 --UPnPEnable 1"},
                          {"True", "cfg lanadv edit --NATTEnable 1 --UPnPEnable 1"},
                          {"false", "cfg lanadv edit --NATTEnable 0 --UPnPEnable 0"},
                          {"true ", ""},
                          {" true", ""},
                          {"yes", ""},
                          {"", ""}});
}

TEST(SetIpv6Mode, EnablingWarnsEachTime) {
  State state;
  EXPECT_EQ(set_IPv6_mode("True", state), "cfg lan edit --Name Default --IPv6_LanEnable 1");
  EXPECT_EQ(set_IPv6_mode("false", state), "cfg lan edit --Name Default --IPv6_LanEnable 0");
  EXPECT_EQ(set_IPv6_mode(" true", state), "");
  EXPECT_EQ(set_IPv6_mode("", state), "");
  EXPECT_EQ(set_IPv6_mode("TRUE", state), "cfg lan edit --Name Default --IPv6_LanEnable 1");
  EXPECT_THAT(state.warnings,
              ElementsAre("CRITICAL: IPv6 mode enable is not properly implemented yet.",
                          "CRITICAL: IPv6 mode enable is not properly implemented yet."));
}

// The section as the run builds it: extraction by the layout, assembly, cutting into commands.
std::vector<std::string> home_networking_commands(std::string_view practice,
                                                  std::string_view device,
                                                  const std::vector<std::string>& cells,
                                                  RunState& state) {
  choose_layout(target_of(practice, device), state);
  const SectionLayout& layout = state.traversal_dict.at("homenet");
  Grid grid(static_cast<std::size_t>(layout.start));
  for (const std::string& cell : cells) grid.push_back(testing::row_e(cell));
  std::ostringstream console;
  const ValueList values =
      assign_customer_config(layout.start, layout.end, 1, grid, layout.comment_rows, console);
  const std::string text =
      set_section(make_sections().at("home networking"), values, layout.functions, state, console);
  return split_commands(text);
}

constexpr const char* kLanPrefix =
    "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer --DHCP_AutoReserveLanIp 1 "
    "--DHCP_LeaseTime 86400";

TEST(HomeNetworkingSection, WorkedExampleSendsLanUpnpAndIpv6Commands) {
  RunState state;
  const auto commands = home_networking_commands(
      kBestPracticeV4, kZyxelAX7501,
      {"192.168.1.1", "standard", "192.168.1.2-192.168.1.254", "ISP", "TRUE", "false"}, state);
  EXPECT_THAT(commands,
              ElementsAre("",
                          std::string(kLanPrefix) +
                              " --IPAddress 192.168.1.1 --IGMPSnoopingMode Standard "
                              "--DHCP_MinAddress 192.168.1.2 --DHCP_MaxAddress 192.168.1.254 "
                              "--DNS_Type FromISP",
                          "cfg lanadv edit --NATTEnable 1 --UPnPEnable 1",
                          "cfg lan edit --Name Default --IPv6_LanEnable 0"));
  EXPECT_TRUE(state.home_networking.warnings.empty());
}

TEST(HomeNetworkingSection, V3GivesLanAndUpnpOnly) {
  RunState state;
  const auto commands = home_networking_commands(
      kBestPracticeV3, kZyxelEX5601T0, {"10.0.0.1", "Standard", "", "static", "false"}, state);
  EXPECT_THAT(commands,
              ElementsAre("", std::string(kLanPrefix) + " --IPAddress 10.0.0.1 --DNS_Type Static",
                          "cfg lanadv edit --NATTEnable 0 --UPnPEnable 0"));
}

TEST(HomeNetworkingSection, Wx5600V3SendsTheLanCommandWithTheAddressOnly) {
  RunState state;
  const auto commands = home_networking_commands(
      kBestPracticeV3, kZyxelWX5600, {"192.168.1.1", "standard", "", "ISP", "TRUE"}, state);
  EXPECT_THAT(commands, ElementsAre("", std::string(kLanPrefix) + " --IPAddress 192.168.1.1"));
}

TEST(HomeNetworkingSection, EmptyCellsGiveTheBareLanCommand) {
  RunState state;
  const auto commands =
      home_networking_commands(kBestPracticeV4, kZyxelAX7501, {"", "", "", "", "", ""}, state);
  EXPECT_THAT(commands, ElementsAre("", kLanPrefix));
  EXPECT_TRUE(state.home_networking.warnings.empty());
}

TEST(HomeNetworkingSection, WarningsBelongToTheirRun) {
  const std::vector<std::string> cells = {"", "", "", "", "", "true"};
  RunState first;
  home_networking_commands(kBestPracticeV4, kZyxelAX7501, cells, first);
  RunState second;
  home_networking_commands(kBestPracticeV4, kZyxelAX7501, cells, second);
  EXPECT_EQ(second.home_networking.warnings.size(), 1u);
}

}  // namespace
}  // namespace cpe::cfg_home_networking
