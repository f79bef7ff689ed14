#include "emulator/router_objects.h"

#include <algorithm>
#include <charconv>

#include "core/utf8.h"

namespace cpe::router {
namespace {

using K = ValueKind;

constexpr std::string_view kWanTypes[] = {"ETH"};
constexpr std::string_view kWanModes[] = {"IP_Routed", "IP_Bridged"};
constexpr std::string_view kIpModes[] = {"DualStack", "IPv4", "IPv6"};

constexpr ParamRule kWan[] = {
    {"Name", K::name},
    {"Enable", K::flag},
    {"Type", K::choice, 0, 0, kWanTypes},
    {"Mode", K::choice, 0, 0, kWanModes},
    {"option43Enable", K::flag},
    {"option60Enable", K::flag},
    {"option60Value", K::text},
    {"VLANEnable", K::flag},
    {"VLANID", K::number, 1, 4094},
    {"VLANPriority", K::number, 0, 7},
    {"sysGwEnable", K::flag},
    {"sysGw6Enable", K::flag},
    {"NatEnable", K::flag},
    {"IGMPEnable", K::flag},
    {"ipMode", K::choice, 0, 0, kIpModes},
};

constexpr std::string_view kLanNames[] = {"Default"};
constexpr std::string_view kDhcpTypes[] = {"DHCPServer", "DHCPRelay"};
constexpr std::string_view kSnoopingModes[] = {"Disabled", "Standard", "Blocking"};
constexpr std::string_view kDnsTypes[] = {"FromISP", "Static", "DNSProxy"};

constexpr ParamRule kLan[] = {
    {"Name", K::choice, 0, 0, kLanNames},
    {"EnableDHCP", K::flag},
    {"DHCPType", K::choice, 0, 0, kDhcpTypes},
    {"DHCP_AutoReserveLanIp", K::flag},
    {"DHCP_LeaseTime", K::number, 60, 31536000},
    {"IPAddress", K::ipv4},
    {"IGMPSnoopingMode", K::choice, 0, 0, kSnoopingModes},
    {"DHCP_MinAddress", K::ipv4},
    {"DHCP_MaxAddress", K::ipv4},
    {"DNS_Type", K::choice, 0, 0, kDnsTypes},
    {"IPv6_LanEnable", K::flag},
};

constexpr ParamRule kLanAdv[] = {
    {"NATTEnable", K::flag},
    {"UPnPEnable", K::flag},
};

constexpr std::string_view kFirewallLevels[] = {"High", "Medium", "Low"};

constexpr ParamRule kFirewall[] = {
    {"Level", K::choice, 0, 0, kFirewallLevels},
    {"enableDos", K::flag},
};

constexpr std::string_view kBands[] = {"2.4GHz", "5GHz"};
constexpr std::string_view kSecurityLevels[] = {"MoreSecure", "Basic"};
constexpr std::string_view kWpaModes[] = {"wpa2pskwpa3sae", "wpa2psk", "wpa2", "wpa3sae"};
constexpr std::string_view kBandwidths[] = {"default", "20", "40", "80", "160"};

constexpr ParamRule kWlan[] = {
    {"Band", K::choice, 0, 0, kBands},
    {"MainSSID", K::flag},
    {"oneSsidEnable", K::flag},
    {"AutoGenPSK", K::flag},
    {"securityLevel", K::choice, 0, 0, kSecurityLevels},
    {"wpaMode", K::choice, 0, 0, kWpaModes},
    {"wlEnable", K::flag},
    {"bandwidth", K::choice, 0, 0, kBandwidths},
    {"channel", K::channel},
    {"MaxAssociatedDevices", K::number, 1, 64},
    {"X_ZYXEL_Multicast_Fwd", K::flag},
};

constexpr ParamRule kWmm[] = {
    {"Index", K::number, 1, 8},
    {"UapsdEnable", K::flag},
};

constexpr std::string_view kBoundIfNames[] = {"Any_WAN", "Multi_WAN"};

constexpr ParamRule kSipSp[] = {
    {"Index", K::number, 1, 2},
    {"ProfName", K::text},
    {"UserAgentPort", K::number, 1, 65535},
    {"ProxyServer", K::text},
    {"ProxyServerPort", K::number, 1, 65535},
    {"UserAgentDomain", K::text},
    {"Rfc3262Support", K::flag},
    {"RemoveRouteHeader", K::flag},
    {"ReplaceDialDigit", K::flag},
    {"BoundIfName", K::choice, 0, 0, kBoundIfNames},
    {"OutboundProxy", K::text},
    {"OutboundProxyPort", K::number, 1, 65535},
};

constexpr ParamRule kSpMgmtSrv[] = {
    {"Index", K::number, 1, 8},
    {"Enable", K::flag},
};

constexpr ParamRule kSpTrustDomain[] = {
    {"IPAddressPrefix", K::ipv4_prefix},
};

constexpr std::string_view kMgmtModes[] = {
    "LAN_ONLY", "LAN_withoutWL", "WAN_ONLY", "WL_ONLY", "LAN_withoutWL_LAN", "WL_WAN", "None"};

constexpr ParamRule kMgmtSrv[] = {
    {"Index", K::number, 1, 7},
    {"Mode", K::choice, 0, 0, kMgmtModes},
};

constexpr ParamRule kTr69[] = {
    {"EnableCWMP", K::flag},
    {"PeriodicInformEnable", K::flag},
    {"PeriodicInformInterval", K::number, 30, 2592000},
    {"URL", K::text},
    {"CheckCert", K::flag},
    {"BoundInterfaceMode", K::choice, 0, 0, kBoundIfNames},
    {"BoundInterfaceList", K::text},
};

constexpr ParamRule kLogSet[] = {
    {"Enable", K::flag}, {"WAN-DHCP", K::flag}, {"DHCPServer", K::flag}, {"PPPoE", K::flag},
    {"TR-069", K::flag}, {"HTTP", K::flag},     {"UPNP", K::flag},       {"System", K::flag},
    {"ACL", K::flag},    {"Wireless", K::flag}, {"IGMP", K::flag},       {"Account", K::flag},
    {"Attack", K::flag}, {"Firewall", K::flag}, {"MACFilter", K::flag},
};

constexpr std::string_view kControllerModes[] = {"0", "1", "2"};

constexpr ParamRule kEasyMesh[] = {
    {"EasyMeshEnable", K::flag},
    {"Controller_mode", K::choice, 0, 0, kControllerModes},
};

constexpr ParamRule kTime[] = {
    {"NTPServer1", K::text}, {"NTPServer2", K::text}, {"NTPServer3", K::text},
    {"NTPServer4", K::text}, {"NTPServer5", K::text},
};

constexpr ObjectRule kObjects[] = {
    {"wan", kAdd | kEdit | kDelete | kGet, "Name", kWan},
    {"lan", kEdit | kGet, "Name", kLan},
    {"lanadv", kEdit | kGet, "", kLanAdv},
    {"firewall", kEdit | kGet, "", kFirewall},
    {"wlan", kEdit | kGet, "Band", kWlan},
    {"wmm", kEdit | kGet, "Index", kWmm},
    {"wifi_easy_mesh", kEdit | kGet, "", kEasyMesh},
    {"sip_sp", kEdit | kGet, "Index", kSipSp},
    {"sp_mgmt_srv", kEdit | kGet, "Index", kSpMgmtSrv},
    {"sp_trust_domain", kAdd | kDelete | kGet, "IPAddressPrefix", kSpTrustDomain},
    {"mgmt_srv", kEdit | kGet, "Index", kMgmtSrv},
    {"tr69", kEdit | kGet, "", kTr69},
    {"logset", kEdit | kGet, "", kLogSet},
    {"time", kEdit | kGet, "", kTime},
};

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, at most `max_digits` of them, value in [min, max]; leading zeros allowed.
bool number_in(std::string_view text, long min, long max, std::size_t max_digits = 10) {
  if (!all_digits(text) || text.size() > max_digits) return false;
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

bool is_name(std::string_view text) {
  return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

// The router keeps text values in its JSON configuration, which holds UTF-8 only: a value with
// other bytes would make the dump impossible to print.
bool is_utf8(std::string_view text) { return !first_invalid_utf8(text).has_value(); }

// Printable: UTF-8 without an ASCII control character.
bool is_text(std::string_view text) {
  return !text.empty() && text.size() <= 256 && is_utf8(text) &&
         std::none_of(text.begin(), text.end(), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           return u < 0x20 || u == 0x7f;
         });
}

std::string range_text(long min, long max) {
  return "a number from " + std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace

std::span<const ObjectRule> objects() { return kObjects; }

const ObjectRule* find_object(std::string_view name) {
  for (const ObjectRule& object : kObjects) {
    if (object.name == name) return &object;
  }
  return nullptr;
}

const ParamRule* find_param(const ObjectRule& object, std::string_view name) {
  for (const ParamRule& param : object.params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

bool is_ipv4(std::string_view text) {
  int groups = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view group =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!number_in(group, 0, 255, 3)) return false;
    ++groups;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return groups == 4;
}

bool is_of_kind(const ParamRule& param, std::string_view value) {
  switch (param.kind) {
    case ValueKind::flag:
    case ValueKind::choice:
      return !value_problem(param, value);
    case ValueKind::number:
      return !value.empty() && all_digits(value);
    case ValueKind::channel:
      return value == "auto" || (!value.empty() && all_digits(value));
    case ValueKind::ipv4:
    case ValueKind::ipv4_prefix:
    case ValueKind::name:
    case ValueKind::text:
      return true;
  }
  return true;
}

std::optional<std::string> value_problem(const ParamRule& param, std::string_view value) {
  switch (param.kind) {
    case ValueKind::flag:
      if (value == "0" || value == "1") return std::nullopt;
      return "0 or 1";
    case ValueKind::number:
      if (number_in(value, param.min, param.max)) return std::nullopt;
      return range_text(param.min, param.max);
    case ValueKind::ipv4:
      if (is_ipv4(value)) return std::nullopt;
      return "an IPv4 address such as 192.168.1.1";
    case ValueKind::ipv4_prefix: {
      const std::size_t slash = value.find('/');
      if (slash == std::string_view::npos) {
        if (is_ipv4(value)) return std::nullopt;
      } else if (is_ipv4(value.substr(0, slash)) && number_in(value.substr(slash + 1), 0, 32, 2)) {
        return std::nullopt;
      }
      return "an IPv4 address with an optional prefix length, such as 10.0.0.0/8";
    }
    case ValueKind::name:
      if (is_name(value)) return std::nullopt;
      return "a name of at most 32 letters, digits, \"_\", \"-\" or \".\"";
    case ValueKind::text:
      if (is_text(value)) return std::nullopt;
      return "printable UTF-8 text of at most 256 bytes";
    case ValueKind::choice: {
      if (std::find(param.choices.begin(), param.choices.end(), value) != param.choices.end()) {
        return std::nullopt;
      }
      std::string expected = "one of";
      for (std::size_t i = 0; i < param.choices.size(); ++i) {
        expected += (i == 0 ? " " : ", ");
        expected += param.choices[i];
      }
      return expected;
    }
    case ValueKind::channel:
      if (value == "auto" || number_in(value, 1, 196, 3)) return std::nullopt;
      return "auto or a channel number from 1 to 196";
  }
  return "a valid value";
}

}  // namespace cpe::router
