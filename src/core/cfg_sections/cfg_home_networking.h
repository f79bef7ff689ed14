// Home networking translators: arguments of the LAN command (address, IGMP snooping, DHCP pool,
// DNS type) and the UPnP and IPv6 commands. Every fragment is fixed text except the addresses,
// which are copied only after they pass `isvalid`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/translator.h"

namespace cpe::cfg_home_networking {

struct State {
  // Operator warnings, shown after the home networking section.
  std::vector<std::string> warnings;
};

// True when the whole text is a dotted-quad IPv4 address: four groups of one to three ASCII
// digits, each at most 255 (leading zeros allowed), joined by single dots, nothing around them.
bool isvalid(std::string_view address);

std::string set_ip(std::string_view ip_addr);
std::string set_IGMP_snooping_mode(std::string_view mode);
std::string set_DHCP_pool(std::string_view pool_values);
std::string set_DNS(std::string_view dns_type);
std::string set_UPnP(std::string_view is_upnp);
// Enabling IPv6 adds a warning to `state`: the router's support is incomplete.
std::string set_IPv6_mode(std::string_view is_enabled, State& state);

TranslatorList home_networking_functions4();
TranslatorList home_networking_functions3();
TranslatorList home_networking_functions5600();

}  // namespace cpe::cfg_home_networking
