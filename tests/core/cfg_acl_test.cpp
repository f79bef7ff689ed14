#include "core/cfg_sections/cfg_acl.h"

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

namespace cpe::cfg_acl {
namespace {

using ::testing::ElementsAre;
using testing::row_e;
using testing::row_ef;

TEST(MatchFlags, InterfaceWordsInEitherOrderWithOrWithoutTrue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"LAN", " --Mode LAN_withoutWL"},
      {"True LAN", " --Mode LAN_withoutWL"},
      {"wan", " --Mode WAN_ONLY"},
      {"TRUE WAN", " --Mode WAN_ONLY"},
      {"WLAN", " --Mode WL_ONLY"},
      {"true wlan", " --Mode WL_ONLY"},
      {"LAN / WLAN", " --Mode LAN_ONLY"},
      {"wlan/lan", " --Mode LAN_ONLY"},
      {"True LAN/WLAN", " --Mode LAN_ONLY"},
      {"True WLAN/LAN", " --Mode LAN_ONLY"},
      {"LAN / WAN", " --Mode LAN_withoutWL_LAN"},
      {"wan/lan", " --Mode LAN_withoutWL_LAN"},
      {"true lan/wan", " --Mode LAN_withoutWL_LAN"},
      {"True WAN/LAN", " --Mode LAN_withoutWL_LAN"},
      {"WLAN/WAN", " --Mode WL_WAN"},
      {"wan / wlan", " --Mode WL_WAN"},
      {"True WLAN/WAN", " --Mode WL_WAN"},
      {"true wan/wlan", " --Mode WL_WAN"},
      {"FALSE", " --Mode None"},
      {"None", " --Mode None"},
      {"n o n e", " --Mode None"},
      {"true", ""},
      {"yes", ""},
      {"WAN/LAN/WLAN", ""},
      {"LAN,WLAN", ""},
      {"LAN\t", ""},
      {"truetrue lan", ""},
      {"", ""},
  };
  for (const auto& [text, mode] : cases) EXPECT_EQ(match_flags(text), mode) << '"' << text << '"';
}

TEST(AclTranslators, ServiceIndexesOfBothNumberings) {
  const std::vector<std::pair<std::string (*)(std::string_view), int>> services = {
      {set_acl_http, 1},     {set_acl_https, 2},     {set_acl_ftp, 3},  {set_acl_telnet, 4},
      {set_acl_ssh, 5},      {set_acl_snmp, 6},      {set_acl_ping, 7}, {set_acl_telnet_5600, 3},
      {set_acl_ssh_5600, 4}, {set_acl_ping_5600, 5},
  };
  for (const auto& [translator, index] : services) {
    EXPECT_EQ(translator("WAN"),
              "cfg mgmt_srv edit --Index " + std::to_string(index) + " --Mode WAN_ONLY");
    EXPECT_EQ(translator("FALSE"),
              "cfg mgmt_srv edit --Index " + std::to_string(index) + " --Mode None");
    EXPECT_EQ(translator("true"), "");
    EXPECT_EQ(translator(""), "");
  }
}

TEST(SpTranslators, TrueAndFalseOnlyWithTrailingBlank) {
  const std::vector<std::pair<std::string (*)(std::string_view), int>> services = {
      {set_sp_http, 1}, {set_sp_https, 2}, {set_sp_ftp, 3},  {set_sp_telnet, 4},
      {set_sp_ssh, 5},  {set_sp_snmp, 6},  {set_sp_ping, 7}, {set_sp_tr069, 8},
  };
  for (const auto& [translator, index] : services) {
    const std::string command = "cfg sp_mgmt_srv edit --Index " + std::to_string(index);
    EXPECT_EQ(translator("TRUE"), command + " --Enable 1 ");
    EXPECT_EQ(translator("False"), command + " --Enable 0 ");
    EXPECT_EQ(translator("Yes"), "");
    EXPECT_EQ(translator("true "), "");
    EXPECT_EQ(translator(""), "");
  }
}

TEST(SpTrustDomains, OneCommandPerTrimmedPiece) {
  const State quiet;
  const std::string add = "cfg sp_trust_domain add --IPAddressPrefix ";
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"True", "10.0.0.0/8, 172.16.0.0/12", add + "10.0.0.0/8" + add + "172.16.0.0/12"},
      {"true", "10.0.0.0/8,,172.16.0.0/12", add + "10.0.0.0/8" + add + add + "172.16.0.0/12"},
      {"TRUE", " 192.168.0.0/16\t", add + "192.168.0.0/16"},
      {"yes", "10.0.0.0/8,", add + "10.0.0.0/8" + add},
      {"N/A", "10.0.0.0/8", ""},
      {" n / a ", "10.0.0.0/8", ""},
      {"", "10.0.0.0/8", ""},
      {"False", "10.0.0.0/8", ""},
      {"NONE", "10.0.0.0/8", ""},
  };
  for (const auto& [customer_value, comment, expected] : cases) {
    EXPECT_EQ(set_sp_trdm(customer_value, comment, quiet), expected)
        << '"' << customer_value << "\", \"" << comment << '"';
  }
}

TEST(SpTrustDomains, SwitchedOnWithoutDomainsSaysSoOnTheConsole) {
  std::ostringstream console;
  const State state{&console};
  EXPECT_EQ(set_sp_trdm("True", "", state), "");
  EXPECT_EQ(console.str(), "No trust domain IP found. Continueing ...\n");
  console.str("");
  EXPECT_EQ(set_sp_trdm("n/a", "", state), "");
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(set_sp_trdm("True", "", State{}), "");  // no console: the line is dropped
}

TEST(AclLists, Wx5600ListsConsumeTheFtpAndSnmpRows) {
  RunState state;
  const ValueList values = {Value("LAN"),  Value("WAN"),   Value("LAN"),      Value("WAN"),
                            Value("WLAN"), Value("false"), Value("LAN / WAN")};
  std::ostringstream console;
  for (TranslatorList list : {acl_functions4_5600(), acl_functions3_5600()}) {
    EXPECT_THAT(split_commands(set_section("", values, list, state, console)),
                ElementsAre("", "cfg mgmt_srv edit --Index 1 --Mode LAN_withoutWL",
                            "cfg mgmt_srv edit --Index 2 --Mode WAN_ONLY",
                            "cfg mgmt_srv edit --Index 3 --Mode WAN_ONLY",
                            "cfg mgmt_srv edit --Index 4 --Mode WL_ONLY",
                            "cfg mgmt_srv edit --Index 5 --Mode LAN_withoutWL_LAN"));
  }
  EXPECT_EQ(console.str(), "");
}

// Both ACL blocks as the run builds them: the service-provider part first, the ACL part
// continuing the same text.
std::vector<std::string> acl_commands(std::string_view practice, std::string_view device,
                                      const Grid& grid, std::ostream& console) {
  RunState state;
  state.acl.console = &console;
  choose_layout(target_of(practice, device), state);
  const ValueList sp_values = testing::extract_section(state, grid, "aclsp", console);
  std::string text =
      testing::assemble(state, make_sections().at("acl"), sp_values, "aclsp", console);
  const ValueList acl_values = testing::extract_section(state, grid, "acl", console);
  text = testing::assemble(state, text, acl_values, "acl", console);
  return split_commands(text);
}

TEST(AclSection, V4WorkedExampleSendsSeventeenCommands) {
  Grid grid(120);
  testing::fill_rows(
      grid, 90,
      {row_e("True"), row_e("True"), row_e("False"), row_e("False"), row_e("True"), row_e("False"),
       row_e("True"), row_e("True"), row_ef("True", "10.0.0.0/8, 172.16.0.0/12")});
  testing::fill_rows(grid, 100,
                     {row_e("LAN/WLAN"), row_e("LAN"), row_e("False"), row_e("None"),
                      row_e("True LAN"), row_e("false"), row_e("LAN / WAN")});
  std::ostringstream console;
  EXPECT_THAT(acl_commands(kBestPracticeV4, kZyxelAX7501, grid, console),
              ElementsAre("", "cfg sp_mgmt_srv edit --Index 1 --Enable 1 ",
                          "cfg sp_mgmt_srv edit --Index 2 --Enable 1 ",
                          "cfg sp_mgmt_srv edit --Index 3 --Enable 0 ",
                          "cfg sp_mgmt_srv edit --Index 4 --Enable 0 ",
                          "cfg sp_mgmt_srv edit --Index 5 --Enable 1 ",
                          "cfg sp_mgmt_srv edit --Index 6 --Enable 0 ",
                          "cfg sp_mgmt_srv edit --Index 7 --Enable 1 ",
                          "cfg sp_mgmt_srv edit --Index 8 --Enable 1 ",
                          "cfg sp_trust_domain add --IPAddressPrefix 10.0.0.0/8",
                          "cfg sp_trust_domain add --IPAddressPrefix 172.16.0.0/12",
                          "cfg mgmt_srv edit --Index 1 --Mode LAN_ONLY",
                          "cfg mgmt_srv edit --Index 2 --Mode LAN_withoutWL",
                          "cfg mgmt_srv edit --Index 3 --Mode None",
                          "cfg mgmt_srv edit --Index 4 --Mode None",
                          "cfg mgmt_srv edit --Index 5 --Mode LAN_withoutWL",
                          "cfg mgmt_srv edit --Index 6 --Mode None",
                          "cfg mgmt_srv edit --Index 7 --Mode LAN_withoutWL_LAN"));
  EXPECT_EQ(console.str(), "");
}

TEST(AclSection, Wx5600TelnetRowWanUsesIndexThree) {
  Grid grid(120);
  // Sheet rows 90-96; no service-provider block on this device.
  testing::fill_rows(grid, 89,
                     {row_e("yes"), row_e(""), row_e("LAN"), row_e("WAN"), row_e("true"),
                      row_e("WAN/LAN"), row_e("")});
  std::ostringstream console;
  EXPECT_THAT(acl_commands(kBestPracticeV3, kZyxelWX5600, grid, console),
              ElementsAre("", "cfg mgmt_srv edit --Index 3 --Mode WAN_ONLY"));
}

}  // namespace
}  // namespace cpe::cfg_acl
