// The router dumps the dump benchmarks read: made from a fixed seed (splitmix64), so every run
// reads the same text, with what a real router's dump holds (device information, Wi-Fi networks
// and keys, login groups with passwords, hosts, firewall rules, a system log) in proportions
// that grow with one scale.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace cpe::bench {

using Json = nlohmann::ordered_json;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Random {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  // A fraction in [0, 1) with all 53 bits set at random: its shortest form has up to 17 digits.
  double fraction() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[next() % N];
  }

 private:
  std::uint64_t state_ = 0x5EED'CAFE'2024'0001ull;
};

inline constexpr const char* kNames[] = {
    "Müller",      "Łukasz",     "Søren",    "Zoë",         "José",         "Ærøskøbing",
    "Küche",       "Straße",     "客厅电视", "Привет",      "Ελλάδα",       "Büro 2. OG",
    "Werkstatt ☕", "Garten 🌻",   "Gäste",    "Wohnzimmer",  "Kinderzimmer", "Schlafzimmer",
    "Flur",        "Keller",     "office",   "living-room", "nas",          "printer",
    "Ça va",       "naïve café", "日本語",   "😀 smile"};
inline constexpr const char* kDevices[] = {"iPhone", "Galaxy-S23", "ThinkPad", "Fire TV",
                                           "Sonos",  "Thermostat", "Drucker",  "NAS",
                                           "Xbox",   "Pixel 8"};
inline constexpr const char* kModes[] = {"WPA2-Personal", "WPA3-Personal", "WPA2-WPA3-Personal",
                                         "WPA2-Enterprise", "None"};
inline constexpr const char* kProtocols[] = {"TCP", "UDP", "TCP/UDP", "ICMP", "ALL"};
inline constexpr const char* kLogTexts[] = {
    "DHCP lease renewed for ",
    "Login from \"web\" by ",
    "Tab\tseparated\tfields for ",
    "Line one\nline two for ",
    "Path C:\\zyxel\\logs\\ for ",
    "Bell \a and escape \x1b for ",
    "Firmware check – keine Aktualisierung für ",
    "WLAN-Client verbunden: ",
};

inline std::string hex(Random& random, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < digits; ++i) out += kHex[random.below(16)];
  return out;
}

inline std::string mac(Random& random) {
  std::string out;
  for (int i = 0; i < 6; ++i) out += (i ? ":" : "") + hex(random, 2);
  return out;
}

inline std::string ipv4(Random& random) {
  return "192.168." + std::to_string(random.below(4)) + "." + std::to_string(2 + random.below(250));
}

inline std::string name(Random& random) {
  return std::string(random.pick(kNames)) + " " + random.pick(kDevices) + " " +
         std::to_string(random.below(100));
}

// A number with a fraction as the router writes them: few digits, many digits, tiny and huge.
inline double measure(Random& random) {
  switch (random.below(5)) {
    case 0:
      return random.below(100000) / 100.0;
    case 1:
      return random.fraction();
    case 2:
      return -random.below(900) / 10.0;
    case 3:
      return random.fraction() * 1e-6;
    default:
      return (1 + random.below(999)) * 1e15;
  }
}

inline Json device_info() {
  Json info;
  info["Manufacturer"] = "Zyxel";
  info["ModelName"] = "AX7501-B0";
  info["SerialNumber"] = "S220Y00000042";
  info["SoftwareVersion"] = "V5.70(ACDZ.1)C0";
  info["Description"] = "Heimnetz-Router – Büro 2. OG";
  info["UpTime"] = 86400;
  info["X_ZYXEL_CPUUsage"] = 12.5;
  info["X_ZYXEL_Temperature"] = 47.25;
  info["X_ZYXEL_MemoryUsageRatio"] = 0.0001;
  info["X_ZYXEL_LoadAverage"] = 1e-7;
  info["X_ZYXEL_TotalBytes"] = 18446744073709551615ull;
  info["X_ZYXEL_Offset"] = INT64_MIN;
  info["X_ZYXEL_Gain"] = -0.0;
  info["X_ZYXEL_Capacity"] = 100000.0;
  info["X_ZYXEL_Counter"] = 1.5e16;
  info["X_ZYXEL_Banner"] = "Welcome\r\n\t\"Zyxel\"\a C:\\zyxel /path/ \x7f";
  info["X_ZYXEL_Emoji"] = "😀 é";
  info["X_ZYXEL_Empty"] = Json::object();
  info["X_ZYXEL_None"] = Json::array();
  return info;
}

inline Json wifi(Random& random, int networks) {
  Json radios = Json::array();
  for (const char* band : {"2.4GHz", "5GHz", "6GHz"}) {
    radios.push_back(Json{{"Enable", true},
                          {"OperatingFrequencyBand", band},
                          {"Channel", 1 + random.below(160)},
                          {"TransmitPower", 100},
                          {"X_ZYXEL_Temperature", measure(random)}});
  }
  Json ssids = Json::array();
  Json access_points = Json::array();
  for (int i = 0; i < networks; ++i) {
    Json ssid;
    ssid["Enable"] = random.chance(50);
    // Some entries have no name yet; cleaning adds an empty one at their end.
    if (!random.chance(10)) ssid["SSID"] = std::string(random.pick(kNames)) + "_" + hex(random, 4);
    ssid["BSSID"] = mac(random);
    ssid["LowerLayers"] = "WiFi.Radio." + std::to_string(1 + i % 3);
    ssid["X_ZYXEL_Multicast_Fwd"] = random.chance(50);
    ssid["Stats"] = Json{{"BytesSent", random.next() >> 20},
                         {"BytesReceived", random.next() >> 20},
                         {"ErrorsSent", random.below(10)}};
    ssids.push_back(ssid);

    Json ap;
    ap["Enable"] = random.chance(50);
    ap["SSIDReference"] = "WiFi.SSID." + std::to_string(i + 1);
    ap["MaxAssociatedDevices"] = 32;
    if (!random.chance(10)) {
      Json security;
      security["ModeEnabled"] = random.pick(kModes);
      if (random.chance(80)) security["PreSharedKey"] = hex(random, 64);
      if (random.chance(50)) security["WEPKey"] = hex(random, 10);
      if (random.chance(80)) security["KeyPassphrase"] = "Sommer2024!" + hex(random, 6);
      security["RekeyingInterval"] = 3600;
      security["X_ZYXEL_AutoGenPSK"] = random.chance(50);
      ap["Security"] = security;
    }
    ap["WPS"] = Json{{"Enable", random.chance(20)}, {"ConfigMethodsEnabled", "PushButton"}};
    access_points.push_back(ap);
  }
  Json out;
  out["RadioNumberOfEntries"] = radios.size();
  out["Radio"] = radios;
  out["SSID"] = ssids;
  out["AccessPoint"] = access_points;
  return out;
}

// Password members at several depths: on the account, in a nested map, in a list of lists; and
// members that only look like them ("Shadow", "password").
inline Json account(Random& random, int index) {
  Json a;
  a["Enabled"] = random.chance(80);
  a["Username"] = "user" + std::to_string(index);
  a["Password"] = random.chance(20) ? Json{{"Hash", hex(random, 16)}, {"Salt", {1, 2, 3}}}
                                    : Json(hex(random, 12));
  if (random.chance(50)) a["DefaultPassword"] = hex(random, 12);
  if (random.chance(30)) a["DefaultGuiPassword"] = hex(random, 12);
  if (random.chance(40)) a["shadow"] = "$6$" + hex(random, 8) + "$" + hex(random, 43);
  a["Shadow"] = "letter case differs";
  a["RemoteAccessPrivilege"] = "LAN,WAN";
  a["AccountRetryTime"] = 3;
  a["AccountLockTime"] = 300;
  a["SessionTimeout"] = measure(random);
  a["Profile"] = Json{{"Anzeigename", name(random)},
                      {"Keys", Json{{"smbpasswd", hex(random, 32)}, {"password", "lower case"}}}};
  Json history = Json::array();
  for (int h = 0; h < 3; ++h) {
    history.push_back(Json::array({Json{{"DefaultPassword", hex(random, 8)}},
                                   Json{{"Changed", 1700000000 + random.below(10000000)}}}));
  }
  a["History"] = history;
  return a;
}

inline Json login_cfg(Random& random, int accounts_per_group) {
  Json groups = Json::array();
  int index = 0;
  for (const char* level : {"high", "medium", "low", "guest"}) {
    Json group;
    group["Level"] = level;
    group["Page"] = "Home,Status";
    Json accounts = Json::array();
    for (int i = 0; i < accounts_per_group; ++i) accounts.push_back(account(random, index++));
    group["Account"] = accounts;
    groups.push_back(group);
  }
  return Json{{"LogGpNumberOfEntries", groups.size()}, {"LogGp", groups}};
}

inline Json hosts(Random& random, int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back(Json{{"PhysAddress", mac(random)},
                        {"IPAddress", ipv4(random)},
                        {"HostName", name(random)},
                        {"Active", random.chance(60)},
                        {"LeaseTimeRemaining", random.below(86400)},
                        {"X_ZYXEL_RSSI", measure(random)},
                        {"X_ZYXEL_PhyRate", random.below(2400)},
                        {"X_ZYXEL_Neighbor", Json::array()},
                        {"X_ZYXEL_Info", Json::object()}});
  }
  return Json{{"HostNumberOfEntries", count}, {"Host", list}};
}

inline Json firewall(Random& random, int rules) {
  Json list = Json::array();
  for (int i = 0; i < rules; ++i) {
    list.push_back(Json{{"Enable", random.chance(70)},
                        {"Description", "Regel " + std::to_string(i) + " für " + name(random)},
                        {"Protocol", random.pick(kProtocols)},
                        {"SourceIP", ipv4(random)},
                        {"DestPort", random.below(65536)},
                        {"DestPortRangeMax", -1},
                        {"Order", i + 1}});
  }
  return Json{{"Enable", true},
              {"Chain", Json::array({Json{{"Name", "Default"}, {"Rule", list}}})}};
}

inline Json system_log(Random& random, int lines) {
  Json list = Json::array();
  for (int i = 0; i < lines; ++i) {
    list.push_back(Json{{"Time", 1700000000 + i * 7},
                        {"Level", random.below(8)},
                        {"Text", std::string(random.pick(kLogTexts)) + name(random)},
                        {"Load", measure(random)}});
  }
  return list;
}

// The dump with `scale` entries in each large table.
inline Json make_dump(int scale) {
  Random random;
  Json dump;
  dump["DeviceInfo"] = device_info();
  dump["Time"] = Json{{"Enable", true},
                      {"NTPServer1", "pool.ntp.org"},
                      {"LocalTimeZone", "CET-1CEST,M3.5.0,M10.5.0/3"},
                      {"X_ZYXEL_DaylightSaving", nullptr}};
  dump["WiFi"] = wifi(random, scale / 8);
  dump["X_ZYXEL_LoginCfg"] = login_cfg(random, scale / 8);
  dump["Hosts"] = hosts(random, scale);
  dump["Firewall"] = firewall(random, scale);
  dump["X_ZYXEL_SystemLog"] = system_log(random, scale);
  return dump;
}

// The router's answer of at least `target` bytes: the dump indented by four, non-ASCII text as
// itself.
inline std::string make_answer(std::size_t target) {
  int scale = 1000;
  std::string text = make_dump(scale).dump(4);
  scale = static_cast<int>(static_cast<double>(scale) * static_cast<double>(target) /
                           static_cast<double>(text.size()));
  for (text = make_dump(scale).dump(4); text.size() < target;) {
    scale += scale / 100 + 1;
    text = make_dump(scale).dump(4);
  }
  return text;
}

}  // namespace cpe::bench
