// The VoIP, ACL, ACS, NTP and log sections of one sample sheet per layout, extracted by the real
// layout and assembled the way the run does: every sheet row must reach its translator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"
#include "support/section_assembly.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;
using testing::fill_rows;
using ::testing::IsEmpty;
using testing::row_e;
using testing::row_ef;

constexpr const char* kParking = "http://acs.parking.test";

struct Assembled {
  std::map<std::string, std::vector<std::string>> commands;  // by section key
  std::string console;
  std::vector<std::string> ntp_warnings;
};

Assembled assemble_late_sections(std::string_view practice, std::string_view device,
                                 const Grid& grid) {
  RunState state;
  std::ostringstream console;
  state.voip.console = &console;
  state.acl.console = &console;
  state.ntp.console = &console;
  state.acs.parking_space_acs_url = kParking;
  choose_layout(target_of(practice, device), state);
  Sections sections = make_sections();
  Assembled out;

  const ValueList voip = testing::extract_voip(state, grid);
  sections["voip"] = testing::assemble(state, sections["voip"], voip, "voip", console);

  const ValueList sp = testing::extract_section(state, grid, "aclsp", console);
  sections["acl"] = testing::assemble(state, sections["acl"], sp, "aclsp", console);
  const ValueList acl = testing::extract_section(state, grid, "acl", console);
  sections["acl"] = testing::assemble(state, sections["acl"], acl, "acl", console);

  const ValueList acs = testing::extract_section(state, grid, "acs", console);
  sections["acs"] = testing::assemble(state, sections["acs"], acs, "acs", console);

  std::vector<std::string> keys = {"voip", "acl", "acs"};
  if (device != kZyxelWX5600) {  // the run builds neither NTP nor the log for the WX 5600
    const ValueList ntp = testing::extract_section(state, grid, "ntp", console);
    sections["ntp"] = testing::assemble(state, sections["ntp"], ntp, "ntp", console);
    ValueList log = testing::extract_section(state, grid, "log", console);
    const ValueList seclog = testing::extract_section(state, grid, "seclog", console, "log");
    log.insert(log.end(), seclog.begin(), seclog.end());
    sections["log"] = testing::assemble(state, sections["log"], log, "log", console);
    keys.insert(keys.end(), {"ntp", "log"});
  }
  for (const std::string& key : keys) out.commands[key] = split_commands(sections[key]);
  out.console = console.str();
  out.ntp_warnings = state.ntp.warnings;
  return out;
}

TEST(LateSectionsByLayout, GenericV4) {
  Grid grid(200);
  fill_rows(grid, 76,  // sheet rows 77-88
            {row_e("SIP V4"), row_e("5061"), row_e("5062"), row_e("sip.example.net"), row_e("5063"),
             row_e("voip.example.net"), row_e("yes"), row_e("true"), row_e("Multi WAN"),
             row_e("Any other proxy notes"), row_e("proxy.example.net"), row_e("5070")});
  fill_rows(grid, 90,  // sheet rows 91-99
            {row_e("true"), row_e("false"), row_e(""), row_e(""), row_e(""), row_e(""), row_e(""),
             row_e("TRUE"), row_ef("True", "10.1.0.0/16")});
  fill_rows(
      grid, 100,  // sheet rows 101-107
      {row_e("LAN"), row_e(""), row_e("WAN"), row_e(""), row_e(""), row_e("wlan"), row_e("")});
  fill_rows(grid, 107,  // sheet rows 108-113
            {row_e("true"), row_e("true"), row_e("600"), row_ef("", "https://acs.example.net"),
             row_e("true"), row_ef("n/a", "ETHWAN")});
  fill_rows(grid, 114, {row_e("pool.ntp.org")});  // sheet row 115
  fill_rows(grid, 116,                            // sheet rows 117-128
            {row_e("false"), row_e("true"), row_e(""), row_e(""), row_e(""), row_e(""), row_e(""),
             row_e(""), row_e(""), row_e(""), row_e("true"), row_e("true")});
  fill_rows(grid, 130, {row_e("false"), row_e(""), row_e(""), row_e("")});  // sheet rows 131-134

  const Assembled got = assemble_late_sections(kBestPracticeV4, kZyxelAX7501, grid);
  EXPECT_THAT(got.commands.at("voip"),
              ElementsAre("",
                          "cfg sip_sp edit --Index 1 --ProfName SIP V4 --UserAgentPort 5061 "
                          "--ProxyServerPort 5062 --ProxyServer sip.example.net "
                          "--ProxyServerPort 5063 --UserAgentDomain voip.example.net "
                          "--Rfc3262Support 0 --RemoveRouteHeader 1 --ReplaceDialDigit 1 "
                          "--BoundIfName Multi_WAN --OutboundProxy proxy.example.net "
                          "--OutboundProxyPort 5070"));
  EXPECT_THAT(got.commands.at("acl"),
              ElementsAre("", "cfg sp_mgmt_srv edit --Index 1 --Enable 1 ",
                          "cfg sp_mgmt_srv edit --Index 2 --Enable 0 ",
                          "cfg sp_mgmt_srv edit --Index 8 --Enable 1 ",
                          "cfg sp_trust_domain add --IPAddressPrefix 10.1.0.0/16",
                          "cfg mgmt_srv edit --Index 1 --Mode LAN_withoutWL",
                          "cfg mgmt_srv edit --Index 3 --Mode WAN_ONLY",
                          "cfg mgmt_srv edit --Index 6 --Mode WL_ONLY"));
  EXPECT_THAT(got.commands.at("acs"),
              ElementsAre("",
                          "cfg tr69 edit --EnableCWMP 1 --PeriodicInformEnable 1 "
                          "--PeriodicInformInterval 600 --URL https://acs.example.net "
                          "--CheckCert 1"));
  EXPECT_THAT(got.commands.at("ntp"), ElementsAre(""));
  EXPECT_THAT(got.ntp_warnings, ElementsAre("NTP is currently disabled in this version."));
  EXPECT_THAT(got.commands.at("log"),
              ElementsAre("", "cfg logset edit --Enable 0 --WAN-DHCP 1 --IGMP 1 --Account 0"));
  EXPECT_EQ(got.console, "Outbound proxy: proxy.example.net, port: 5070\n");
}

TEST(LateSectionsByLayout, GenericV3) {
  Grid grid(200);
  fill_rows(grid, 65,  // sheet rows 66-76
            {row_e("SIP V3"), row_e("5061"), row_e("zyxel default"), row_e("10.0.0.5"),
             row_e("5063"), row_e(""), row_e("TRUE"), row_e("hash"), row_e("10.0.0.6"),
             row_e("5071"), row_e("default")});
  fill_rows(grid, 79,  // sheet rows 80-88
            {row_e(""), row_e("true"), row_e(""), row_e(""), row_e("false"), row_e(""), row_e(""),
             row_e(""), row_ef("true", "")});
  fill_rows(grid, 89,  // sheet rows 90-96
            {row_e(""), row_e("LAN/WLAN"), row_e(""), row_e(""), row_e("none"), row_e(""),
             row_e("WAN / WLAN")});
  fill_rows(grid, 96,  // sheet rows 97-102
            {row_e("false"), row_e(""), row_e("n/a"), row_ef("http://acs.example.net", ""),
             row_e(""), row_ef("ETHWAN", "")});
  fill_rows(grid, 103, {row_e("")});  // sheet row 104
  fill_rows(grid, 106,                // sheet rows 107-117
            {row_e("false"), row_e(""), row_e("true"), row_e(""), row_e(""), row_e(""), row_e(""),
             row_e(""), row_e(""), row_e(""), row_e("")});
  fill_rows(grid, 119, {row_e(""), row_e("true"), row_e(""), row_e("")});  // sheet rows 120-123

  const Assembled got = assemble_late_sections(kBestPracticeV3, kZyxelEX5601T0, grid);
  EXPECT_THAT(got.commands.at("voip"),
              ElementsAre("",
                          "cfg sip_sp edit --Index 1 --ProfName SIP V3 --UserAgentPort 5061 "
                          "--ProxyServer 10.0.0.5 --ProxyServerPort 5063 "
                          "--Rfc3262Support 1 --ReplaceDialDigit 1 --OutboundProxy 10.0.0.6 "
                          "--OutboundProxyPort 5071 --BoundIfName Any_WAN"));
  EXPECT_THAT(got.commands.at("acl"), ElementsAre("", "cfg sp_mgmt_srv edit --Index 2 --Enable 1 ",
                                                  "cfg sp_mgmt_srv edit --Index 5 --Enable 0 ",
                                                  "cfg mgmt_srv edit --Index 2 --Mode LAN_ONLY",
                                                  "cfg mgmt_srv edit --Index 5 --Mode None",
                                                  "cfg mgmt_srv edit --Index 7 --Mode WL_WAN"));
  EXPECT_THAT(got.commands.at("acs"),
              ElementsAre("",
                          "cfg tr69 edit --EnableCWMP 0 --URL http://acs.example.net "
                          "--BoundInterfaceMode Multi_WAN --BoundInterfaceList ETHWAN"));
  EXPECT_THAT(got.commands.at("ntp"), ElementsAre(""));
  EXPECT_THAT(got.ntp_warnings, ElementsAre("NTP is currently disabled in this version."));
  EXPECT_THAT(got.commands.at("log"),
              ElementsAre("", "cfg logset edit --WAN-DHCP 0 --PPPoE 1 --Attack 1"));
  EXPECT_EQ(got.console,
            "Outbound proxy: 10.0.0.6, port: 5071\nNo trust domain IP found. Continueing ...\n");
}

TEST(LateSectionsByLayout, Wx5600V3) {
  Grid grid(200);
  grid[0] = row_e("SIP on row one");  // the VoIP range is empty on this device
  fill_rows(grid, 89,                 // sheet rows 90-96
            {row_e("lan"), row_e("wan"), row_e("LAN"), row_e("wlan/lan"), row_e("FALSE"),
             row_e("WAN"), row_e("wan/lan")});
  fill_rows(grid, 96,  // sheet rows 97-102
            {row_e("true"), row_e("false"), row_e("Zyxel default"),
             row_ef("", "vorlasse parking space"), row_e("FALSE"), row_ef("true", "ETHWAN")});

  const Assembled got = assemble_late_sections(kBestPracticeV3, kZyxelWX5600, grid);
  EXPECT_THAT(got.commands.at("voip"), ElementsAre(""));
  EXPECT_THAT(got.commands.at("acl"),
              ElementsAre("", "cfg mgmt_srv edit --Index 1 --Mode LAN_withoutWL",
                          "cfg mgmt_srv edit --Index 2 --Mode WAN_ONLY",
                          "cfg mgmt_srv edit --Index 3 --Mode LAN_ONLY",
                          "cfg mgmt_srv edit --Index 4 --Mode None",
                          "cfg mgmt_srv edit --Index 5 --Mode LAN_withoutWL_LAN"));
  EXPECT_THAT(got.commands.at("acs"),
              ElementsAre("", std::string("cfg tr69 edit --EnableCWMP 1 --PeriodicInformEnable 0 "
                                          "--PeriodicInformInterval Zyxel default --URL ") +
                                  kParking + " --CheckCert 0"));
  EXPECT_THAT(got.ntp_warnings, IsEmpty());
  EXPECT_EQ(got.console, "");
}

std::size_t rows(const LayoutMap& layout, const char* prefix) {
  const SectionLayout& section = layout.at(prefix);
  return static_cast<std::size_t>(section.end - section.start);
}

TEST(LateSectionsByLayout, ListsConsumeTheirRows) {
  for (const LayoutMap& layout : {layout_map(kGenericV4Layout), layout_map(kGenericV3Layout)}) {
    for (const char* prefix : {"voip", "aclsp", "acl", "acs", "ntp"}) {
      EXPECT_EQ(layout.at(prefix).functions.size(), rows(layout, prefix)) << prefix;
    }
    EXPECT_EQ(layout.at("log").functions.size(), rows(layout, "log") + rows(layout, "seclog"));
  }
  const LayoutMap wx = layout_map(model_row(kZyxelWX5600).v3_layout.sections);
  EXPECT_EQ(wx.at("acl").functions.size(), rows(wx, "acl"));
  // The bound-interface row of the WX 5600 is read but not consumed.
  EXPECT_EQ(wx.at("acs").functions.size() + 1, rows(wx, "acs"));
  EXPECT_TRUE(wx.at("voip").functions.empty());
  EXPECT_TRUE(wx.at("aclsp").functions.empty());
}

}  // namespace
}  // namespace cpe
