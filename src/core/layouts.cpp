#include "core/layouts.h"

#include "core/cfg_sections/cfg_acl.h"
#include "core/cfg_sections/cfg_acs.h"
#include "core/cfg_sections/cfg_broadband.h"
#include "core/cfg_sections/cfg_home_networking.h"
#include "core/cfg_sections/cfg_ntp.h"
#include "core/cfg_sections/cfg_sec.h"
#include "core/cfg_sections/cfg_syseclog.h"
#include "core/cfg_sections/cfg_voip.h"
#include "core/cfg_sections/cfg_wan.h"
#include "core/run_state.h"

namespace cpe {

namespace bb = cfg_broadband;
namespace hn = cfg_home_networking;

const LayoutMap& generic_v4_layout() {
  // clang-format off
  static const LayoutMap kLayout = {
      // prefix     start end  comment rows  translator list
      {"wan",       {3,   12,  {3, 5, 6},    bb::wan_set_functions4()}},
      {"mgmt",      {13,  23,  {13, 15, 16}, bb::wan_add_functions4()}},
      {"iptv",      {24,  34,  {24, 26, 27}, bb::wan_add_functions4()}},
      {"bridge",    {35,  38,  {35, 36},     bb::wan_add_bridge4()}},
      {"wanvoip",   {39,  49,  {39, 41, 42}, bb::wan_add_functions4()}},
      {"homenet",   {50,  56,  {},           hn::home_networking_functions4()}},
      {"wifi",      {57,  67,  {58},         cfg_wan::wifi_functions4()}},
      {"wifi5",     {67,  72,  {},           cfg_wan::wifi5_functions4()}},
      {"sec",       {73,  75,  {},           cfg_sec::security_functions4()}},
      {"voip",      {76,  87,  {86},         cfg_voip::voip_functions4()}},
      {"aclsp",     {90,  99,  {98},         cfg_acl::sp_mgmt_functions4()}},
      {"acl",       {100, 107, {},           cfg_acl::acl_functions4()}},
      {"acs",       {107, 113, {110, 112},   cfg_acs::acs_functions4()}},
      {"ntp",       {114, 115, {},           cfg_ntp::ntp_functions4()}},
      {"log",       {116, 128, {},           cfg_syseclog::log_functions4()}},
      {"seclog",    {130, 134, {},           {}}},  // continues the log list
      {"accp",      {136, 186, {},           {}}},  // read by the dump export
  };
  // clang-format on
  return kLayout;
}

const LayoutMap& generic_v3_layout() {
  // clang-format off
  static const LayoutMap kLayout = {
      // prefix     start end  comment rows  translator list
      {"wan",       {3,   10,  {3, 5, 6},    bb::wan_set_functions3()}},
      {"mgmt",      {11,  18,  {11, 13, 14}, bb::wan_add_functions3()}},
      {"iptv",      {19,  26,  {19, 21, 22}, bb::wan_add_functions3()}},
      {"bridge",    {27,  34,  {27, 29, 30}, bb::wan_add_functions3()}},
      {"wanvoip",   {35,  42,  {35, 37, 38}, bb::wan_add_functions3()}},
      {"homenet",   {43,  48,  {},           hn::home_networking_functions3()}},
      {"wifi",      {49,  57,  {50},         cfg_wan::wifi_functions3()}},
      {"wifi5",     {57,  61,  {},           cfg_wan::wifi5_functions3()}},
      {"sec",       {62,  64,  {},           cfg_sec::security_functions3()}},
      {"voip",      {65,  76,  {73},         cfg_voip::voip_functions3()}},
      {"aclsp",     {79,  88,  {87},         cfg_acl::sp_mgmt_functions3()}},
      {"acl",       {89,  96,  {},           cfg_acl::acl_functions3()}},
      {"acs",       {96,  102, {99, 101},    cfg_acs::acs_functions3()}},
      {"ntp",       {103, 104, {},           cfg_ntp::ntp_functions3()}},
      {"log",       {106, 117, {},           cfg_syseclog::log_functions3()}},
      {"seclog",    {119, 123, {},           {}}},  // continues the log list
      {"accp",      {125, 175, {},           {}}},  // read by the dump export
  };
  // clang-format on
  return kLayout;
}

const LayoutMap& wx5600_v3_layout() {
  // The run skips Broadband WAN, MGMT, IPTV, Bridge, WAN VoIP, Security, NTP and Log here.
  // clang-format off
  static const LayoutMap kLayout = {
      // prefix     start end  comment rows  translator list
      {"homenet",   {43,  44,  {},           hn::home_networking_functions5600()}},
      {"wifi",      {49,  57,  {50},         cfg_wan::wifi_functions3()}},
      {"wifi5",     {57,  61,  {},           cfg_wan::wifi5_functions3()}},
      {"voip",      {0,   0,   {},           {}}},  // its gate still reads grid row 0
      {"aclsp",     {0,   0,   {},           {}}},
      {"acl",       {89,  96,  {},           cfg_acl::acl_functions4_5600()}},
      {"acs",       {96,  102, {99, 101},    cfg_acs::acs_functions4_5600()}},
      {"accp",      {136, 186, {},           {}}},  // read by the dump export
  };
  // clang-format on
  return kLayout;
}

Sections make_sections() {
  return {
      {"wan", ""},
      {"mgmt", ""},
      {"iptv", ""},
      {"bridge", ""},
      {"wanvoip", ""},
      {"home networking",
       "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer "
       "--DHCP_AutoReserveLanIp 1 --DHCP_LeaseTime 86400"},
      {"wifi", "cfg wlan edit --Band 2.4GHz --MainSSID 1"},
      {"wifi5", "cfg wlan edit --Band 5GHz --MainSSID 1"},
      {"security", "cfg firewall edit"},
      {"voip", ""},
      {"acl", ""},
      {"acs", "cfg tr69 edit"},
      {"ntp", ""},
      {"log", "cfg logset edit"},
  };
}

}  // namespace cpe
