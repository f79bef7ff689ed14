// System and security log translators: one argument of the "cfg logset edit" command per sheet
// row (logging on or off, then one switch per log category). The log rows and the security-log
// rows form one value list. Stateless.
#pragma once

#include <string>
#include <string_view>

#include "core/translator.h"

namespace cpe::cfg_syseclog {

// Only "false" (lower-cased) switches logging off; every other text, empty included, switches it
// on.
std::string set_log_enable(std::string_view text);

// "true" / "false", lower-cased, switch the category on or off; any other text gives empty text.
std::string set_wan_dhcp_log(std::string_view text);
std::string set_dhcp_server_log(std::string_view text);
std::string set_PPPoE_log(std::string_view text);
std::string set_tr69_log(std::string_view text);
std::string set_http_log(std::string_view text);
std::string set_upnp_log(std::string_view text);
std::string set_system_log(std::string_view text);
std::string set_acl_log(std::string_view text);
std::string set_wireless_log(std::string_view text);
// The mesh row is consumed and gives empty text whatever it holds.
std::string set_mesh_log(std::string_view text);
std::string set_igmp_log(std::string_view text);
std::string set_account_log(std::string_view text);
std::string set_attack_log(std::string_view text);
std::string set_firewall_log(std::string_view text);
std::string set_mac_filter_log(std::string_view text);

// Consumes a sheet row that the device has no switch for; accepts a text or a value pair.
std::string nofunc(const Value& value);

// Best Practice V4: the enable row, eleven category rows, then the four security-log rows.
TranslatorList log_functions4();
// Best Practice V3: no enable row.
TranslatorList log_functions3();
// The WX 5600 lists; no layout names them, since the run never builds the log for this device.
TranslatorList log_functions4_5600();
TranslatorList log_functions3_5600();
// Named by no layout.
TranslatorList sys_log_functions();

}  // namespace cpe::cfg_syseclog
