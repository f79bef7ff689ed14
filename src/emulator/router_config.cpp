#include "emulator/router_config.h"

#include <algorithm>
#include <array>

namespace cpe::router {
namespace {

const std::vector<Entry> kNoEntries;

Entry wlan(std::string_view band) {
  return {{"Band", std::string(band)},
          {"MainSSID", "1"},
          {"oneSsidEnable", "1"},
          {"AutoGenPSK", "1"},
          {"securityLevel", "MoreSecure"},
          {"wpaMode", "wpa2psk"},
          {"wlEnable", "1"},
          {"bandwidth", band == "5GHz" ? "80" : "20"},
          {"channel", "auto"},
          {"MaxAssociatedDevices", "32"},
          {"X_ZYXEL_Multicast_Fwd", "1"}};
}

std::vector<std::string> factory_wan_names(RouterModel model) {
  return {model->factory.wan_interfaces.begin(), model->factory.wan_interfaces.end()};
}

// Padded to `width`, at least two blanks after the text.
std::string cell(std::string_view text, std::size_t width) {
  std::string out(text);
  out.append(std::max<std::size_t>(2, width - std::min(width, text.size())), ' ');
  return out;
}

std::string value_or_dash(const Entry& entry, std::string_view param) {
  const auto it = entry.find(param);
  return it == entry.end() || it->second.empty() ? "-" : it->second;
}

}  // namespace

std::vector<Entry>& RouterConfig::entries(std::string_view object) {
  const auto it = objects.find(object);
  if (it != objects.end()) return it->second;
  return objects.emplace(std::string(object), std::vector<Entry>()).first->second;
}

const std::vector<Entry>& RouterConfig::entries(std::string_view object) const {
  const auto it = objects.find(object);
  return it == objects.end() ? kNoEntries : it->second;
}

Entry* RouterConfig::find(std::string_view object, std::string_view key, std::string_view value) {
  for (Entry& entry : entries(object)) {
    const auto it = entry.find(key);
    if (it != entry.end() && it->second == value) return &entry;
  }
  return nullptr;
}

Entry new_wan_interface(std::string_view name) {
  return {{"Name", std::string(name)}, {"Enable", "1"},         {"Type", "ETH"},
          {"Mode", "IP_Routed"},       {"option43Enable", "0"}, {"option60Enable", "0"},
          {"VLANEnable", "0"},         {"sysGwEnable", "0"},    {"sysGw6Enable", "0"},
          {"NatEnable", "1"},          {"IGMPEnable", "0"},     {"ipMode", "IPv4"}};
}

RouterConfig factory_config(RouterModel model, const std::vector<std::string>* wan_names) {
  RouterConfig config;
  auto& wan = config.entries("wan");
  for (const std::string& name : wan_names ? *wan_names : factory_wan_names(model)) {
    Entry entry = new_wan_interface(name);
    if (name == "ETHWAN") {
      entry["sysGwEnable"] = "1";
      entry["sysGw6Enable"] = "1";
      entry["ipMode"] = "DualStack";
    } else if (name == "MGMT") {
      entry["NatEnable"] = "0";
      entry["VLANEnable"] = "1";
      entry["VLANID"] = "200";
      entry["VLANPriority"] = "0";
    }
    wan.push_back(std::move(entry));
  }

  config.entries("lan") = {{{"Name", "Default"},
                            {"EnableDHCP", "1"},
                            {"DHCPType", "DHCPServer"},
                            {"DHCP_AutoReserveLanIp", "0"},
                            {"DHCP_LeaseTime", "86400"},
                            {"IPAddress", "192.168.1.1"},
                            {"IGMPSnoopingMode", "Standard"},
                            {"DHCP_MinAddress", "192.168.1.2"},
                            {"DHCP_MaxAddress", "192.168.1.254"},
                            {"DNS_Type", "DNSProxy"},
                            {"IPv6_LanEnable", "1"}}};
  config.entries("lanadv") = {{{"NATTEnable", "1"}, {"UPnPEnable", "0"}}};
  config.entries("firewall") = {{{"Level", "Low"}, {"enableDos", "0"}}};
  config.entries("wlan") = {wlan("2.4GHz"), wlan("5GHz")};
  for (int i = 1; i <= 8; ++i) {
    config.entries("wmm").push_back({{"Index", std::to_string(i)}, {"UapsdEnable", "1"}});
  }
  config.entries("wifi_easy_mesh") = {{{"EasyMeshEnable", "1"}, {"Controller_mode", "0"}}};
  for (int i = 1; i <= 2; ++i) {
    config.entries("sip_sp").push_back({{"Index", std::to_string(i)},
                                        {"ProfName", "SP" + std::to_string(i)},
                                        {"UserAgentPort", "5060"},
                                        {"ProxyServerPort", "5060"},
                                        {"Rfc3262Support", "0"},
                                        {"RemoveRouteHeader", "0"},
                                        {"ReplaceDialDigit", "0"},
                                        {"BoundIfName", "Any_WAN"},
                                        {"OutboundProxyPort", "5060"}});
  }
  for (int i = 1; i <= 8; ++i) {
    config.entries("sp_mgmt_srv").push_back({{"Index", std::to_string(i)}, {"Enable", "0"}});
  }
  config.entries("sp_trust_domain");
  const int services = model->factory.management_services;
  for (int i = 1; i <= services; ++i) {
    config.entries("mgmt_srv").push_back({{"Index", std::to_string(i)}, {"Mode", "LAN_ONLY"}});
  }
  config.entries("tr69") = {{{"EnableCWMP", "1"},
                             {"PeriodicInformEnable", "1"},
                             {"PeriodicInformInterval", "86400"},
                             {"CheckCert", "0"},
                             {"BoundInterfaceMode", "Any_WAN"}}};
  Entry log{{"Enable", "1"}};
  for (const ParamRule& param : find_object("logset")->params) log.emplace(param.name, "0");
  log["Enable"] = "1";
  config.entries("logset") = {log};
  config.entries("time") = {{{"NTPServer1", "0.pool.ntp.org"},
                             {"NTPServer2", "1.pool.ntp.org"},
                             {"NTPServer3", "None"},
                             {"NTPServer4", "None"},
                             {"NTPServer5", "None"}}};
  return config;
}

std::string wan_table(const RouterConfig& config) {
  static constexpr std::array<std::string_view, 10> kColumns = {
      "Name",   "Enable",       "Type",      "Mode",        "ipMode",
      "VLANID", "VLANPriority", "NatEnable", "sysGwEnable", "IGMPEnable"};
  const auto& interfaces = config.entries("wan");
  std::array<std::size_t, 10> widths{};
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    widths[c] = kColumns[c].size() + 2;
    for (const Entry& entry : interfaces) {
      widths[c] = std::max(widths[c], value_or_dash(entry, kColumns[c]).size() + 2);
    }
  }
  const auto line = [&](auto&& text_of) {
    std::string out = "  ";
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      const std::string text = text_of(c);
      out += c + 1 < kColumns.size() ? cell(text, widths[c]) : text;
    }
    return out + "\n";
  };
  std::string table = line([&](std::size_t c) { return std::string(kColumns[c]); });
  for (const Entry& entry : interfaces) {
    table += line([&](std::size_t c) { return value_or_dash(entry, kColumns[c]); });
  }
  return table;
}

std::string entry_listing(const ObjectRule& object, const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& entry : entries) {
    if (!out.empty()) out += "\n";
    for (const ParamRule& param : object.params) {
      const auto it = entry.find(param.name);
      if (it != entry.end()) out += std::string(param.name) + ": " + it->second + "\n";
    }
  }
  return out.empty() ? "No entries\n" : out;
}

}  // namespace cpe::router
