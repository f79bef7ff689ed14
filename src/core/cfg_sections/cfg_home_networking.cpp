#include "core/cfg_sections/cfg_home_networking.h"

#include "core/run_state.h"
#include "core/text_forms.h"

namespace cpe::cfg_home_networking {
namespace {

bool is_address_group(std::string_view group) {
  if (group.empty() || group.size() > 3) return false;
  int number = 0;
  for (char c : group) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number <= 255;
}

std::string ipv6_entry(const Value& value, RunState& state) {
  return set_IPv6_mode(value.text(), state.home_networking);
}

}  // namespace

bool isvalid(std::string_view address) {
  int groups = 0;
  while (true) {
    const std::size_t dot = address.find('.');
    if (!is_address_group(address.substr(0, dot))) return false;
    ++groups;
    if (dot == std::string_view::npos) break;
    address.remove_prefix(dot + 1);
  }
  return groups == 4;
}

std::string set_ip(std::string_view ip_addr) {
  if (!isvalid(ip_addr)) return {};
  return " --IPAddress " + std::string(ip_addr);
}

std::string set_IGMP_snooping_mode(std::string_view mode) {
  // Compared as typed: "Standard" with a capital letter is not recognised.
  if (text::contains(mode, "false")) return " --IGMPSnoopingMode Disabled";
  if (text::contains(mode, "off")) return " --IGMPSnoopingMode Disabled";
  if (text::contains(mode, "blocking")) return " --IGMPSnoopingMode Blocking";
  if (text::contains(mode, "standard")) return " --IGMPSnoopingMode Standard";
  if (text::contains(mode, "disabled")) return " --IGMPSnoopingMode Disabled";
  return {};
}

std::string set_DHCP_pool(std::string_view pool_values) {
  const std::size_t dash = pool_values.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view first = pool_values.substr(0, dash);
  std::string_view second = pool_values.substr(dash + 1);
  second = second.substr(0, second.find('-'));
  if (!isvalid(first) || !isvalid(second)) return {};
  return " --DHCP_MinAddress " + std::string(first) + " --DHCP_MaxAddress " + std::string(second);
}

std::string set_DNS(std::string_view dns_type) {
  const std::string type = text::lower(dns_type);
  if (text::contains(type, "isp")) return " --DNS_Type FromISP";
  if (text::contains(type, "static")) return " --DNS_Type Static";
  if (text::contains(type, "proxy")) return " --DNS_Type DNSProxy";
  return {};
}

std::string set_UPnP(std::string_view is_upnp) {
  const std::string upnp = text::lower(is_upnp);
  if (upnp == "false") return "cfg lanadv edit --NATTEnable 0 --UPnPEnable 0";
  if (upnp == "true") return "cfg lanadv edit --NATTEnable 1 --UPnPEnable 1";
  return {};
}

std::string set_IPv6_mode(std::string_view is_enabled, State& state) {
  const std::string enabled = text::lower(is_enabled);
  if (enabled == "true") {
    state.warnings.emplace_back("CRITICAL: IPv6 mode enable is not properly implemented yet.");
    return "cfg lan edit --Name Default --IPv6_LanEnable 1";
  }
  if (enabled == "false") return "cfg lan edit --Name Default --IPv6_LanEnable 0";
  return {};
}

TranslatorList home_networking_functions4() {
  static constexpr Translator kList[] = {
      on_text<set_ip>,        on_text<set_IGMP_snooping_mode>,
      on_text<set_DHCP_pool>, on_text<set_DNS>,
      on_text<set_UPnP>,      ipv6_entry,
  };
  return kList;
}

TranslatorList home_networking_functions3() {
  static constexpr Translator kList[] = {
      on_text<set_ip>,   on_text<set_IGMP_snooping_mode>, on_text<set_DHCP_pool>, on_text<set_DNS>,
      on_text<set_UPnP>,
  };
  return kList;
}

TranslatorList home_networking_functions5600() {
  static constexpr Translator kList[] = {on_text<set_ip>};
  return kList;
}

}  // namespace cpe::cfg_home_networking
