#include "emulator/router_dump.h"

#include <nlohmann/json.hpp>

namespace cpe::router {
namespace {

using Json = nlohmann::ordered_json;

// A value of the command line as the dump types it: flags as booleans, numbers as numbers.
Json typed(const ParamRule& param, const std::string& value) {
  switch (param.kind) {
    case ValueKind::flag:
      return value == "1";
    case ValueKind::number:
      return std::stol(value);
    default:
      return value;
  }
}

Json entry_json(std::string_view object, const Entry& entry) {
  Json out = Json::object();
  const ObjectRule& rule = *find_object(object);
  for (const ParamRule& param : rule.params) {
    const auto it = entry.find(param.name);
    if (it != entry.end()) out[std::string(param.name)] = typed(param, it->second);
  }
  return out;
}

Json entries_json(const RouterConfig& config, std::string_view object) {
  Json out = Json::array();
  for (const Entry& entry : config.entries(object)) out.push_back(entry_json(object, entry));
  return out;
}

Json first_entry(const RouterConfig& config, std::string_view object) {
  const auto& entries = config.entries(object);
  return entries.empty() ? Json::object() : entry_json(object, entries.front());
}

std::string get(const Entry& entry, std::string_view param, const std::string& fallback = "") {
  const auto it = entry.find(param);
  return it == entry.end() ? fallback : it->second;
}

const Entry* wlan_band(const RouterConfig& config, std::string_view band) {
  for (const Entry& entry : config.entries("wlan")) {
    if (get(entry, "Band") == band) return &entry;
  }
  return nullptr;
}

std::string security_mode(std::string_view wpa_mode) {
  if (wpa_mode == "wpa2pskwpa3sae") return "WPA2-WPA3-Personal";
  if (wpa_mode == "wpa3sae") return "WPA3-Personal";
  if (wpa_mode == "wpa2") return "WPA2-Enterprise";
  return "WPA2-Personal";
}

Json device_info(RouterModel model) {
  Json info;
  info["Manufacturer"] = "Zyxel";
  info["ModelName"] = std::string(model->short_name);
  info["SerialNumber"] = "S220Y00000042";
  info["SoftwareVersion"] = "V5.70(ACDZ.1)C0";
  info["Description"] = "Heimnetz-Router – Büro 2. OG";
  info["UpTime"] = 86400;
  info["X_ZYXEL_CPUUsage"] = 12.5;
  info["X_ZYXEL_Temperature"] = 47.25;
  info["X_ZYXEL_MemoryFree"] = 0.375;
  return info;
}

Json ip_interfaces(const RouterConfig& config) {
  Json interfaces = Json::array();
  Json lan = first_entry(config, "lan");
  lan["X_ZYXEL_IfName"] = "br0";
  lan["X_ZYXEL_Group_WAN_IpIface"] = Json::array();
  interfaces.push_back(lan);
  int index = 0;
  for (const Entry& entry : config.entries("wan")) {
    Json wan = entry_json("wan", entry);
    wan["X_ZYXEL_IfName"] = "eth4." + std::to_string(index++);
    wan["LowerLayers"] = "Ethernet.Interface.5";
    interfaces.push_back(wan);
  }
  return interfaces;
}

Json wifi(const RouterConfig& config) {
  Json radios = Json::array();
  Json ssids = Json::array();
  Json access_points = Json::array();
  int index = 0;
  for (const std::string_view band : {"2.4GHz", "5GHz"}) {
    const Entry* wl = wlan_band(config, band);
    const Entry none;
    const Entry& w = wl ? *wl : none;
    Json radio = wl ? entry_json("wlan", w) : Json::object();
    radio["OperatingFrequencyBand"] = std::string(band);
    radio["X_ZYXEL_Temperature"] = band == "5GHz" ? 51.5 : 44.75;
    radio["TransmitPower"] = 100;
    radios.push_back(radio);
    // Four networks per band: the main one and three guest networks.
    for (int n = 0; n < 4; ++n, ++index) {
      const std::string suffix = band == "5GHz" ? "_5G" : "";
      Json ssid;
      ssid["Enable"] = n == 0 && get(w, "wlEnable", "1") == "1";
      ssid["SSID"] = n == 0 ? "Zyxel_3F9A" + suffix : "Zyxel_Gäste_" + std::to_string(n) + suffix;
      ssid["X_ZYXEL_SSIDPrefix"] = "";
      ssid["LowerLayers"] = "WiFi.Radio." + std::to_string(band == "5GHz" ? 2 : 1);
      ssid["X_ZYXEL_Multicast_Fwd"] = get(w, "X_ZYXEL_Multicast_Fwd", "1") == "1";
      ssids.push_back(ssid);

      Json ap;
      ap["Enable"] = n == 0;
      ap["SSIDReference"] = "WiFi.SSID." + std::to_string(index + 1);
      ap["MaxAssociatedDevices"] = std::stol(get(w, "MaxAssociatedDevices", "32"));
      ap["X_ZYXEL_OneSsidEnable"] = get(w, "oneSsidEnable", "1") == "1";
      Json security;
      security["ModeEnabled"] = security_mode(get(w, "wpaMode", "wpa2psk"));
      security["X_ZYXEL_AutoGenPSK"] = get(w, "AutoGenPSK", "1") == "1";
      security["PreSharedKey"] = "7a3c9e01b5d2f4a68c0e2b4d6f8a1c3e" + std::to_string(index);
      security["WEPKey"] = "0a1b2c3d4e";
      security["KeyPassphrase"] = "emulated-passphrase-" + std::to_string(index);
      security["RekeyingInterval"] = 3600;
      ap["Security"] = security;
      ap["WPS"] = Json{{"Enable", n == 0}, {"ConfigMethodsEnabled", "PushButton"}};
      access_points.push_back(ap);
    }
  }
  Json out;
  out["Radio"] = radios;
  out["SSID"] = ssids;
  out["AccessPoint"] = access_points;
  out["X_ZYXEL_Wmm"] = entries_json(config, "wmm");
  out["X_ZYXEL_EasyMesh"] = first_entry(config, "wifi_easy_mesh");
  return out;
}

// Login groups: supervisor, administrator, user, guest. The password members stand at several
// depths (account, nested map, list of lists) so that a cleaning that only looks at one level
// misses some; a member that differs only in letter case is not a password member.
Json login_groups() {
  Json groups = Json::array();

  Json supervisor;
  supervisor["Level"] = "high";
  supervisor["Page"] = "";
  supervisor["Account"] = Json::array({Json{{"Enabled", true},
                                            {"Username", "supervisor"},
                                            {"Password", "emulated-supervisor-pw"},
                                            {"DefaultPassword", "emulated-supervisor-default"},
                                            {"shadow", "$6$emulated$c2hhZG93LXN1cGVydmlzb3I"},
                                            {"smbpasswd", "0123456789ABCDEF0123456789ABCDEF"},
                                            {"AccountRetryTime", 3},
                                            {"AccountLockTime", 300}}});
  groups.push_back(supervisor);

  Json admin;
  admin["Level"] = "medium";
  admin["Page"] = "Home,Network Setting,Security";
  Json admin_account;
  admin_account["Enabled"] = true;
  admin_account["Username"] = "admin";
  admin_account["Password"] = "emulated-admin-pw";
  admin_account["DefaultGuiPassword"] = "emulated-admin-gui-default";
  admin_account["X_ZYXEL_RemoteAccess"] =
      Json::array({Json::array({Json{{"Service", "HTTPS"}, {"Password", "emulated-remote-pw"}}})});
  admin_account["Profile"] =
      Json{{"Anzeigename", "Administrator – Zugang"},
           {"Keys", Json{{"smbpasswd", "FEDCBA9876543210FEDCBA9876543210"}}}};
  admin["Account"] = Json::array({admin_account});
  groups.push_back(admin);

  Json user;
  user["Level"] = "low";
  user["Page"] = "Home,Status";
  user["Account"] =
      Json::array({Json{{"Enabled", true},
                        {"Username", "user"},
                        {"Password", "emulated-user-pw"},
                        {"DefaultPassword", "emulated-user-default"},
                        {"Hint", Json{{"password", "lower-case key, not a password member"}}}}});
  groups.push_back(user);

  Json guest;
  guest["Level"] = "guest";
  guest["Page"] = "Home";
  guest["Account"] = Json::array({Json{{"Enabled", false},
                                       {"Username", "gast"},
                                       {"Password", ""},
                                       {"shadow", "!"},
                                       {"SessionTimeout", 0.5}}});
  groups.push_back(guest);
  return groups;
}

}  // namespace

std::string romd_dump(const RouterConfig& romd, RouterModel model) {
  Json dump;
  dump["DeviceInfo"] = device_info(model);
  dump["Time"] = first_entry(romd, "time");
  dump["Ethernet"] = Json{{"Interface", Json::array({Json{{"Enable", true},
                                                          {"Name", "eth4"},
                                                          {"MaxBitRate", 2500},
                                                          {"X_ZYXEL_Upstream", true}}})}};
  dump["IP"] = Json{{"Interface", ip_interfaces(romd)}};
  dump["NAT"] = first_entry(romd, "lanadv");
  dump["Firewall"] = first_entry(romd, "firewall");
  dump["WiFi"] = wifi(romd);
  dump["Services"] =
      Json{{"VoiceService", Json::array({Json{{"SIPProfile", entries_json(romd, "sip_sp")},
                                              {"X_ZYXEL_Codec_Gain", -2.5}}})}};
  Json acs = first_entry(romd, "tr69");
  acs["Username"] = "";
  // An ACS password lives outside the login groups; the export keeps it where it is.
  acs["Password"] = "";
  dump["ManagementServer"] = acs;
  dump["X_ZYXEL_RemoteManagement"] = Json{{"Service", entries_json(romd, "mgmt_srv")},
                                          {"SpService", entries_json(romd, "sp_mgmt_srv")},
                                          {"TrustDomain", entries_json(romd, "sp_trust_domain")}};
  dump["X_ZYXEL_Log"] = first_entry(romd, "logset");
  dump["X_ZYXEL_LoginCfg"] = Json{{"LogGp", login_groups()}, {"PasswordMinLength", 8}};
  return dump.dump(2, ' ', false);
}

}  // namespace cpe::router
