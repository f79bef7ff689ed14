#include "core/cfg_sections/cfg_syseclog.h"

#include "core/text_forms.h"

namespace cpe::cfg_syseclog {
namespace {

std::string on_off(std::string_view text, std::string_view option) {
  const std::string word = text::lower(text);
  if (word == "true") return std::string(option) + " 1";
  if (word == "false") return std::string(option) + " 0";
  return {};
}

std::string nofunc_entry(const Value& value, RunState& /*state*/) { return nofunc(value); }

}  // namespace

std::string set_log_enable(std::string_view text) {
  return text::lower(text) == "false" ? " --Enable 0" : " --Enable 1";
}

std::string set_wan_dhcp_log(std::string_view text) { return on_off(text, " --WAN-DHCP"); }
std::string set_dhcp_server_log(std::string_view text) { return on_off(text, " --DHCPServer"); }
std::string set_PPPoE_log(std::string_view text) { return on_off(text, " --PPPoE"); }
std::string set_tr69_log(std::string_view text) { return on_off(text, " --TR-069"); }
std::string set_http_log(std::string_view text) { return on_off(text, " --HTTP"); }
std::string set_upnp_log(std::string_view text) { return on_off(text, " --UPNP"); }
std::string set_system_log(std::string_view text) { return on_off(text, " --System"); }
std::string set_acl_log(std::string_view text) { return on_off(text, " --ACL"); }
std::string set_wireless_log(std::string_view text) { return on_off(text, " --Wireless"); }
std::string set_mesh_log(std::string_view /*text*/) { return {}; }
std::string set_igmp_log(std::string_view text) { return on_off(text, " --IGMP"); }
std::string set_account_log(std::string_view text) { return on_off(text, " --Account"); }
std::string set_attack_log(std::string_view text) { return on_off(text, " --Attack"); }
std::string set_firewall_log(std::string_view text) { return on_off(text, " --Firewall"); }
std::string set_mac_filter_log(std::string_view text) { return on_off(text, " --MACFilter"); }

std::string nofunc(const Value& /*value*/) { return {}; }

TranslatorList log_functions4() {
  static constexpr Translator kList[] = {
      on_text<set_log_enable>,     on_text<set_wan_dhcp_log>, on_text<set_dhcp_server_log>,
      on_text<set_PPPoE_log>,      on_text<set_tr69_log>,     on_text<set_http_log>,
      on_text<set_upnp_log>,       on_text<set_system_log>,   on_text<set_acl_log>,
      on_text<set_wireless_log>,   on_text<set_mesh_log>,     on_text<set_igmp_log>,
      on_text<set_account_log>,    on_text<set_attack_log>,   on_text<set_firewall_log>,
      on_text<set_mac_filter_log>,
  };
  return kList;
}

TranslatorList log_functions3() {
  static constexpr Translator kList[] = {
      on_text<set_wan_dhcp_log>, on_text<set_dhcp_server_log>, on_text<set_PPPoE_log>,
      on_text<set_tr69_log>,     on_text<set_http_log>,        on_text<set_upnp_log>,
      on_text<set_system_log>,   on_text<set_acl_log>,         on_text<set_wireless_log>,
      on_text<set_mesh_log>,     on_text<set_igmp_log>,        on_text<set_account_log>,
      on_text<set_attack_log>,   on_text<set_firewall_log>,    on_text<set_mac_filter_log>,
  };
  return kList;
}

TranslatorList log_functions4_5600() {
  static constexpr Translator kList[] = {
      on_text<set_wan_dhcp_log>,
      nofunc_entry,
      nofunc_entry,
      on_text<set_tr69_log>,
      nofunc_entry,
      nofunc_entry,
      nofunc_entry,
      nofunc_entry,
      on_text<set_wireless_log>,
      on_text<set_mesh_log>,
      on_text<set_igmp_log>,
  };
  return kList;
}

// The V3 list for the WX 5600 holds the same translators as the V4 one.
TranslatorList log_functions3_5600() { return log_functions4_5600(); }

TranslatorList sys_log_functions() { return {}; }

}  // namespace cpe::cfg_syseclog
