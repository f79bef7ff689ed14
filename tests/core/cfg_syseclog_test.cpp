#include "core/cfg_sections/cfg_syseclog.h"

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

namespace cpe::cfg_syseclog {
namespace {

using ::testing::ElementsAre;
using testing::row_e;

TEST(LogEnable, OnlyFalseSwitchesLoggingOff) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"FALSE", " --Enable 0"},  {"false", " --Enable 0"}, {"true", " --Enable 1"},
      {"no", " --Enable 1"},     {"0", " --Enable 1"},     {"", " --Enable 1"},
      {"false ", " --Enable 1"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(set_log_enable(text), expected) << '"' << text << '"';
  }
}

TEST(LogCategories, TrueAndFalseOnly) {
  const std::vector<std::pair<std::string (*)(std::string_view), std::string>> categories = {
      {set_wan_dhcp_log, " --WAN-DHCP"}, {set_dhcp_server_log, " --DHCPServer"},
      {set_PPPoE_log, " --PPPoE"},       {set_tr69_log, " --TR-069"},
      {set_http_log, " --HTTP"},         {set_upnp_log, " --UPNP"},
      {set_system_log, " --System"},     {set_acl_log, " --ACL"},
      {set_wireless_log, " --Wireless"}, {set_igmp_log, " --IGMP"},
      {set_account_log, " --Account"},   {set_attack_log, " --Attack"},
      {set_firewall_log, " --Firewall"}, {set_mac_filter_log, " --MACFilter"},
  };
  for (const auto& [translator, option] : categories) {
    EXPECT_EQ(translator("TRUE"), option + " 1");
    EXPECT_EQ(translator("False"), option + " 0");
    for (const char* other : {"yes", "1", "", " true"}) {
      EXPECT_EQ(translator(other), "") << option << " \"" << other << '"';
    }
  }
}

TEST(LogCategories, MeshRowNeverAddsAnArgument) {
  for (const char* text : {"true", "FALSE", "yes", ""}) EXPECT_EQ(set_mesh_log(text), "") << text;
}

TEST(LogLists, Wx5600ListsKeepOnlyTheDevicesCategories) {
  const ValueList values(11, Value("true"));
  RunState state;
  std::ostringstream console;
  for (TranslatorList list : {log_functions4_5600(), log_functions3_5600()}) {
    EXPECT_EQ(set_section("cfg logset edit", values, list, state, console),
              "cfg logset edit --WAN-DHCP 1 --TR-069 1 --Wireless 1 --IGMP 1");
  }
  EXPECT_TRUE(sys_log_functions().empty());
  EXPECT_EQ(console.str(), "");
}

// The log section as the run builds it: the log rows and the security-log rows into one list.
std::vector<std::string> log_commands(std::string_view practice, const Grid& grid) {
  RunState state;
  choose_layout(target_of(practice, kZyxelEX5601T0), state);
  std::ostringstream console;
  ValueList values = testing::extract_section(state, grid, "log", console);
  const ValueList security = testing::extract_section(state, grid, "seclog", console, "log");
  values.insert(values.end(), security.begin(), security.end());
  return split_commands(
      testing::assemble(state, make_sections().at("log"), values, "log", console));
}

TEST(LogSection, V4WorkedExample) {
  Grid grid(140);
  // Sheet rows 117-128, then the security-log rows 131-134.
  testing::fill_rows(
      grid, 116,
      {row_e("True"), row_e("True"), row_e("False"), row_e(""), row_e("TRUE"), row_e("false"),
       row_e("Yes"), row_e("true"), row_e("true"), row_e("true"), row_e("true"), row_e("false")});
  testing::fill_rows(grid, 130, {row_e("true"), row_e("true"), row_e("true"), row_e("false")});
  EXPECT_THAT(log_commands(kBestPracticeV4, grid),
              ElementsAre("",
                          "cfg logset edit --Enable 1 --WAN-DHCP 1 --DHCPServer 0 --TR-069 1 "
                          "--HTTP 0 --System 1 --ACL 1 --Wireless 1 --IGMP 0 --Account 1 "
                          "--Attack 1 --Firewall 1 --MACFilter 0"));
}

TEST(LogSection, EmptyCategoryCells) {
  const Grid grid(140);
  EXPECT_THAT(log_commands(kBestPracticeV4, grid), ElementsAre("", "cfg logset edit --Enable 1"));
  EXPECT_THAT(log_commands(kBestPracticeV3, grid), ElementsAre("", "cfg logset edit"));
}

TEST(LogSection, V3TakesTheSecurityRowsAfterElevenLogRows) {
  Grid grid(140);
  // Sheet rows 107-117, then 120-123.
  testing::fill_rows(grid, 106,
                     {row_e("true"), row_e(""), row_e(""), row_e(""), row_e(""), row_e(""),
                      row_e(""), row_e(""), row_e(""), row_e("true"), row_e("false")});
  testing::fill_rows(grid, 119, {row_e("false"), row_e(""), row_e(""), row_e("true")});
  EXPECT_THAT(log_commands(kBestPracticeV3, grid),
              ElementsAre("", "cfg logset edit --WAN-DHCP 1 --IGMP 0 --Account 0 --MACFilter 1"));
}

}  // namespace
}  // namespace cpe::cfg_syseclog
