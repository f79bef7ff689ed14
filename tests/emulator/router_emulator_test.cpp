// The router emulator's command line: which commands it takes (those the translators build),
// which it refuses and how, and the state behind "cfg wan get", ROM-D and the dump.
#include "emulator/router_emulator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "core/models.h"
#include "emulator/command_line.h"
#include "ports/model_refusal.h"

namespace cpe {
namespace {

using Json = nlohmann::ordered_json;
const std::string kSuccess(kOperationSucceeded);

std::vector<std::string> split_runs(const std::string& text) {
  static const std::regex kRuns("\\s{2,}");
  return {std::sregex_token_iterator(text.begin(), text.end(), kRuns, -1),
          std::sregex_token_iterator()};
}

// The run's reading of the table: pieces 1, 11, 21, ... without the first "Name".
std::vector<std::string> interface_names(const std::string& table) {
  const auto pieces = split_runs(table);
  std::vector<std::string> names;
  for (std::size_t i = 1; i < pieces.size(); i += 10) names.push_back(pieces[i]);
  if (!names.empty() && names.front() == "Name") names.erase(names.begin());
  return names;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

RouterEmulator emulator_for(RouterModel model) {
  EmulatorOptions options;
  options.model = model;
  return RouterEmulator(options);
}

// Commands as the translators and the run build them, trailing and double blanks included.
TEST(RouterEmulatorCommands, AcceptsWhatTheToolSendsWithExactlyTheSuccessAnswer) {
  const std::vector<std::string> commands = {
      "cfg wan add --Name ETHWAN2 --Enable 1 --Type ETH --Mode IP_Routed  --option43Enable 1  "
      "--option60Enable 1 --option60Value AX7501-ETHWAN --VLANEnable 1 --VLANID 101 "
      "--VLANPriority 1 --sysGwEnable 1 --sysGw6Enable 0 --NatEnable 1 --IGMPEnable 0 "
      "--ipMode IPv4",
      "cfg wan add --Name IPTV --Enable 0 --Type ETH --Mode IP_Routed  --option43Enable 0  "
      "--option60Enable 1 --option60Value vendor class with blanks --VLANID 007 --Mode IP_Bridged",
      "cfg wan edit --Name ETHWAN --Enable 1  --VLANEnable 0 --ipMode DualStack",
      "cfg wan delete MGMT",
      "cfg wan delete MGMT --option43Enable 1  --NatEnable 0",
      "cfg wan delete --Name MGMT",
      "cfg lan edit --Name Default --EnableDHCP 1 --DHCPType DHCPServer --DHCP_AutoReserveLanIp 1 "
      "--DHCP_LeaseTime 86400 --IPAddress 192.168.1.1 --IGMPSnoopingMode Standard "
      "--DHCP_MinAddress 192.168.1.2 --DHCP_MaxAddress 192.168.1.254 --DNS_Type FromISP",
      "cfg lan edit --Name Default --IPAddress 192.168.001.010",
      "cfg lan edit --Name Default --IPv6_LanEnable 0",
      "cfg lanadv edit --NATTEnable 1 --UPnPEnable 1",
      "cfg firewall edit",
      "cfg firewall edit --Level Medium --enableDos 1",
      "cfg wlan edit --Band 2.4GHz --MainSSID 1 --oneSsidEnable 1 --AutoGenPSK 0 "
      "--securityLevel MoreSecure --wpaMode wpa2pskwpa3sae",
      "cfg wmm edit --Index 1 --UapsdEnable 1 ",
      "cfg wlan edit --Band 2.4GHz --MainSSID 1 --wlEnable 1 --bandwidth 40 --channel auto "
      "--MaxAssociatedDevices 32",
      "cfg wlan edit --Band 5GHz --MainSSID 1 --wlEnable 1 --bandwidth 160 --channel auto "
      "--MaxAssociatedDevices 64 --X_ZYXEL_Multicast_Fwd 1 ",
      "cfg wlan edit --MainSSID 1 --Band 2.4GHz --X_ZYXEL_Multicast_Fwd 0",
      "cfg wlan edit --Band 2.4GHz --MainSSID 1",
      "cfg wifi_easy_mesh edit --EasyMeshEnable 1 --Controller_mode 2",
      "cfg sip_sp edit --Index 1 --ProfName SIP1 --UserAgentPort 5060 --ProxyServerPort 5060 "
      "--ProxyServer 10.0.0.5 --ProxyServerPort 5060 --Rfc3262Support 1 --RemoveRouteHeader 1 "
      "--BoundIfName Any_WAN --OutboundProxy 10.0.0.6 --OutboundProxyPort 5070",
      "cfg sip_sp edit --Index 1 --ProfName My SIP --ReplaceDialDigit 1 --UserAgentDomain "
      "sip.example.net --BoundIfName Multi_WAN",
      "cfg sp_mgmt_srv edit --Index 8 --Enable 1 ",
      "cfg sp_trust_domain add --IPAddressPrefix 10.0.0.0/8",
      "cfg sp_trust_domain add --IPAddressPrefix 192.0.2.7",
      "cfg mgmt_srv edit --Index 1 --Mode LAN_ONLY",
      "cfg mgmt_srv edit --Index 7 --Mode LAN_withoutWL_LAN",
      "cfg mgmt_srv edit --Index 3 --Mode None",
      "cfg tr69 edit",
      "cfg tr69 edit --EnableCWMP 1 --PeriodicInformEnable 0 --PeriodicInformInterval 86400 "
      "--URL http://acs.parking.invalid --CheckCert 0 --BoundInterfaceMode Multi_WAN "
      "--BoundInterfaceList ETHWAN",
      "cfg logset edit --Enable 1 --WAN-DHCP 1 --DHCPServer 0 --TR-069 1 --HTTP 0 --System 1 "
      "--ACL 1 --Wireless 1 --IGMP 0 --Account 1 --Attack 1 --Firewall 1 --MACFilter 0",
      "cfg logset edit --PPPoE 1 --UPNP 1",
      "cfg time edit --NTPServer1 None --NTPServer2 None --NTPServer3 None --NTPServer4 None "
      "--NTPServer5 None",
      "cfg time edit --NTPServer1 ntp.example.net --NTPServer2 192.0.2.1",
      "zycli save_default save romd",
      "sys atcd",
  };
  for (const std::string& command : commands) {
    RouterEmulator router = emulator_for(&model_row(kZyxelEX5601T0));
    const std::string answer = router.answer(command);
    EXPECT_EQ(answer, kSuccess) << command;
    EXPECT_EQ(answer.size(), 20u) << command;
  }
}

struct Rejected {
  std::string command;
  std::string reason;  // a piece of the answer that says what is wrong
};

TEST(RouterEmulatorCommands, RefusesWithAnAnswerSayingWhatIsWrongAndChangesNothing) {
  const std::vector<Rejected> cases = {
      {"", "empty command"},
      {"   ", "empty command"},
      {" --Enable 1", "unknown command \"--Enable\""},
      {"show version", "unknown command \"show\""},
      {"zycli save", "unknown command \"zycli\""},
      {"sys atcr", "unknown command \"sys\""},
      {"cfg", "missing object"},
      {"cfg lan", "missing action"},
      {"cfg vlan edit --Index 1", "unknown object \"vlan\""},
      {"cfg lan remove --Name Default", "unknown action \"remove\""},
      {"cfg lan add --Name Guest", "unknown action \"add\" for cfg lan (use edit, get)"},
      {"cfg lan edit --Name Default --Foo 1", "unknown parameter --Foo"},
      {"cfg lan edit --Name Default --ipaddress 10.0.0.1", "unknown parameter --ipaddress"},
      {"cfg lan edit --Name Default --EnableDHCP", "--EnableDHCP of cfg lan edit needs a value"},
      {"cfg lan edit --Name Default --EnableDHCP   --DNS_Type Static", "needs a value"},
      {"cfg lan edit --Name Default --EnableDHCP 2", "expected 0 or 1"},
      {"cfg lan edit --Name Default --IPAddress 256.1.1.1", "--IPAddress"},
      {"cfg lan edit --Name Default --IPAddress 1.2.3", "--IPAddress"},
      {"cfg lan edit --Name Default --DHCP_LeaseTime 1 day", "--DHCP_LeaseTime"},
      {"cfg lan edit --IPAddress 10.0.0.1", "needs --Name"},
      {"cfg lan edit --Name Guest --IPAddress 10.0.0.1", "\"Guest\""},
      {"cfg lan edit stray --Name Default --EnableDHCP 1", "unexpected text \"stray\""},
      {"cfg lan edit --Name Default stray --EnableDHCP 1", "\"Default stray\""},
      {"cfg lan edit --Name Default -- 1", "without a name"},
      {"cfg lan edit --Name Default --DHCP_MinAddress 192.168.1.200 --DHCP_MaxAddress "
       "192.168.1.100",
       "above --DHCP_MaxAddress"},
      {"cfg firewall edit --Level medium", "one of High, Medium, Low"},
      {"cfg firewall edit --enableDos true", "expected 0 or 1"},
      {"cfg wan add --Name ETHWAN --Enable 1", "already exists"},
      {"cfg wan add --Enable 1 --Type ETH", "needs --Name"},
      {"cfg wan add --Name WAN 2 --Enable 1", "--Name"},
      {"cfg wan add --Name WAN2 --VLANEnable 1 --VLANID 5000", "from 1 to 4094"},
      {"cfg wan add --Name WAN2 --VLANPriority 8", "from 0 to 7"},
      {"cfg wan add --Name WAN2 --Type PON", "one of ETH"},
      {"cfg wan add --Name WAN2 --ipMode Dual", "one of DualStack, IPv4, IPv6"},
      {"cfg wan edit --Name NOPE --Enable 1", "no entry with --Name NOPE"},
      {"cfg wan edit --Name ethwan --Enable 1", "no entry"},
      {"cfg wan delete NOPE", "no entry with Name NOPE"},
      {"cfg wan delete", "needs the Name"},
      {"cfg wan get --Name ETHWAN", "takes no parameters"},
      {"cfg wlan edit --MainSSID 1 --wlEnable 1", "needs --Band"},
      {"cfg wlan edit --Band 6GHz --MainSSID 1", "--Band"},
      {"cfg wlan edit --Band 2.4GHz --MainSSID 1 --bandwidth 80", "2.4GHz band"},
      {"cfg wlan edit --Band 5GHz --MainSSID 1 --MaxAssociatedDevices 0", "from 1 to 64"},
      {"cfg wlan edit --Band 5GHz --MainSSID 1 --MaxAssociatedDevices 3 2", "--MaxAssociated"},
      {"cfg wlan edit --Band 5GHz --channel 0", "auto or a channel number"},
      {"cfg wmm edit --Index 9 --UapsdEnable 1", "from 1 to 8"},
      {"cfg wifi_easy_mesh edit --Controller_mode 3", "one of 0, 1, 2"},
      {"cfg sip_sp edit --Index 1 --OutboundProxy  --OutboundProxyPort 5070",
       "--OutboundProxy of cfg sip_sp edit needs a value"},
      {"cfg sip_sp edit --Index 1 --UserAgentPort 0", "from 1 to 65535"},
      {"cfg sip_sp edit --Index 3 --ProfName X", "from 1 to 2"},
      {"cfg sp_mgmt_srv edit --Index 1 --Enable yes", "expected 0 or 1"},
      {"cfg sp_trust_domain add --IPAddressPrefix ", "needs a value"},
      {"cfg sp_trust_domain add --IPAddressPrefix 10.0.0.0/33", "prefix length"},
      {"cfg sp_trust_domain edit --IPAddressPrefix 10.0.0.0/8", "unknown action \"edit\""},
      {"cfg sp_trust_domain delete --IPAddressPrefix 10.0.0.0/8", "no entry"},
      {"cfg mgmt_srv edit --Index 2 --Mode LAN", "one of LAN_ONLY"},
      {"cfg tr69 edit --PeriodicInformInterval Zyxel default", "--PeriodicInformInterval"},
      {"cfg tr69 edit --URL http://acs\x01.invalid", "printable UTF-8 text"},
      // Text values go into the JSON dump, which can hold UTF-8 only.
      {"cfg tr69 edit --URL http://acs\xff.invalid", "printable UTF-8 text"},
      {"cfg sip_sp edit --Index 1 --ProxyServer 192.0.2.\xcb\xcf", "printable UTF-8 text"},
      {"cfg tr69 edit --URL http://\xed\xa0\x80.invalid", "printable UTF-8 text"},
      {"cfg tr69 edit --URL http://\xc0\xaf.invalid", "printable UTF-8 text"},
      {"cfg logset edit --Mesh 1", "unknown parameter --Mesh"},
      {"cfg time edit --NTPServer6 ntp.example.net", "unknown parameter --NTPServer6"},
  };
  for (const Rejected& c : cases) {
    RouterEmulator router = emulator_for(&model_row(kZyxelEX5601T0));
    const router::RouterConfig before = router.running();
    const std::string answer = router.answer(c.command);
    EXPECT_TRUE(answer.starts_with("Operation failed: ")) << c.command << " -> " << answer;
    EXPECT_NE(answer.size(), 20u) << c.command;
    EXPECT_NE(answer.find(c.reason), std::string::npos) << c.command << " -> " << answer;
    EXPECT_EQ(answer.find("Ethernet.Interface"), std::string::npos) << c.command;
    EXPECT_TRUE(router.running() == before) << "a refused command changed the state: " << c.command;
  }
}

TEST(RouterEmulatorCommands, TheDetachedRebootAnswersNothing) {
  RouterEmulator router;
  EXPECT_EQ(router.answer("sys atcr reboot -f > /dev/null 2>&1 &"), "");
}

TEST(RouterEmulatorCommands, TheWx5600HasFiveManagementServices) {
  RouterEmulator router = emulator_for(&model_row(kZyxelWX5600));
  EXPECT_EQ(router.answer("cfg mgmt_srv edit --Index 5 --Mode WAN_ONLY"), kSuccess);
  EXPECT_NE(router.answer("cfg mgmt_srv edit --Index 6 --Mode WAN_ONLY"), kSuccess);
  RouterEmulator gateway = emulator_for(&model_row(kZyxelAX7501));
  EXPECT_EQ(gateway.answer("cfg mgmt_srv edit --Index 7 --Mode WAN_ONLY"), kSuccess);
}

TEST(RouterEmulatorFactory, EachModelLeavesTheFactoryWithTheTraitsOfItsRow) {
  for (const DeviceProfile& model : kDeviceProfiles) {
    SCOPED_TRACE(model.name);
    RouterEmulator router = emulator_for(&model);
    EXPECT_EQ(router.running().entries("mgmt_srv").size(),
              static_cast<std::size_t>(model.factory.management_services));
    EXPECT_EQ(interface_names(router.answer("cfg wan get")),
              std::vector<std::string>(model.factory.wan_interfaces.begin(),
                                       model.factory.wan_interfaces.end()));
  }
}

TEST(RouterEmulatorCommands, AnEditChangesOnlyTheNamedEntryAndTheLastValueWins) {
  RouterEmulator router;
  ASSERT_EQ(router.answer("cfg wan add --Name IPTV --Mode IP_Routed --Mode IP_Bridged"), kSuccess);
  ASSERT_EQ(router.answer("cfg sip_sp edit --Index 2 --ProfName Büro – Telefon "), kSuccess);
  const auto& running = router.running();
  EXPECT_EQ(running.entries("wan").back().at("Mode"), "IP_Bridged");
  EXPECT_EQ(running.entries("sip_sp")[1].at("ProfName"), "Büro – Telefon");
  EXPECT_EQ(running.entries("sip_sp")[0].at("ProfName"), "SP1");
}

struct TableCase {
  RouterModel model;
  std::optional<std::vector<std::string>> override_names;
  std::vector<std::string> names;
};

TEST(RouterEmulatorWanTable, SplitsIntoTenPiecesPerLineWithTheNameFirst) {
  const std::vector<TableCase> cases = {
      {&model_row(kZyxelAX7501), std::nullopt, {"ETHWAN"}},
      {&model_row(kZyxelEX5601T0), std::nullopt, {"ETHWAN", "MGMT"}},
      {&model_row(kZyxelWX5600), std::nullopt, {}},
      {&model_row(kZyxelAX7501),
       std::vector<std::string>{"A", "VeryLongInterfaceName_0123456789"},
       {"A", "VeryLongInterfaceName_0123456789"}},
      {&model_row(kZyxelEX5601T0), std::vector<std::string>{}, {}},
  };
  for (const TableCase& c : cases) {
    EmulatorOptions options;
    options.model = c.model;
    options.wan_names = c.override_names;
    RouterEmulator router(options);
    const std::string table = router.answer("cfg wan get");
    const auto lines = lines_of(table);
    ASSERT_EQ(lines.size(), c.names.size() + 1) << table;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string line(router::trim_blanks(lines[i]));
      const auto pieces = split_runs(line);
      ASSERT_EQ(pieces.size(), 10u) << line;
      EXPECT_EQ(pieces[0], i == 0 ? "Name" : c.names[i - 1]) << line;
    }
    EXPECT_EQ(interface_names(table), c.names) << table;
    EXPECT_EQ(split_runs(table).at(1), "Name");
  }
}

TEST(RouterEmulatorWanTable, AddEditAndDeleteChangeTheTable) {
  RouterEmulator router = emulator_for(&model_row(kZyxelAX7501));
  ASSERT_EQ(router.answer("cfg wan add --Name IPTV --Enable 1 --Type ETH --Mode IP_Routed "
                          "--VLANEnable 1 --VLANID 20 --VLANPriority 4"),
            kSuccess);
  ASSERT_EQ(router.answer("cfg wan add --Name VOIP --Enable 0 --Type ETH --Mode IP_Routed"),
            kSuccess);
  EXPECT_EQ(interface_names(router.answer("cfg wan get")),
            (std::vector<std::string>{"ETHWAN", "IPTV", "VOIP"}));
  const auto pieces = split_runs(router.answer("cfg wan get"));
  // Line of IPTV: Name Enable Type Mode ipMode VLANID VLANPriority ...
  EXPECT_EQ(std::vector<std::string>(pieces.begin() + 21, pieces.begin() + 28),
            (std::vector<std::string>{"IPTV", "1", "ETH", "IP_Routed", "IPv4", "20", "4"}));

  ASSERT_EQ(router.answer("cfg wan edit --Name IPTV --Mode IP_Bridged"), kSuccess);
  EXPECT_EQ(split_runs(router.answer("cfg wan get")).at(24), "IP_Bridged");
  ASSERT_EQ(router.answer("cfg wan delete IPTV"), kSuccess);
  EXPECT_EQ(interface_names(router.answer("cfg wan get")),
            (std::vector<std::string>{"ETHWAN", "VOIP"}));
  ASSERT_EQ(router.answer("cfg wan delete --Name ETHWAN"), kSuccess);
  ASSERT_EQ(router.answer("cfg wan delete VOIP"), kSuccess);
  EXPECT_EQ(interface_names(router.answer("cfg wan get")), std::vector<std::string>{});
}

TEST(RouterEmulatorState, FactoryResetClearsTheRunningConfigurationAndRomd) {
  EmulatorOptions options;
  options.wan_names = std::vector<std::string>{"WAN1"};
  RouterEmulator router(options);
  const router::RouterConfig factory = router.running();
  ASSERT_EQ(router.answer("cfg wan add --Name IPTV"), kSuccess);
  ASSERT_EQ(router.answer("cfg lan edit --Name Default --IPAddress 10.9.9.9"), kSuccess);
  ASSERT_EQ(router.answer("cfg sp_trust_domain add --IPAddressPrefix 10.0.0.0/8"), kSuccess);
  ASSERT_EQ(router.answer("zycli save_default save romd"), kSuccess);
  ASSERT_FALSE(router.romd() == factory);

  EXPECT_EQ(router.answer("sys atcd"), kSuccess);
  EXPECT_TRUE(router.running() == factory);
  EXPECT_TRUE(router.romd() == factory);
  EXPECT_EQ(interface_names(router.answer("cfg wan get")), std::vector<std::string>{"WAN1"});
  const Json dump = Json::parse(router.answer("zycli cfgdump romd"));
  EXPECT_EQ(dump["IP"]["Interface"][0]["IPAddress"], "192.168.1.1");
  EXPECT_TRUE(dump["X_ZYXEL_RemoteManagement"]["TrustDomain"].empty());
}

TEST(RouterEmulatorState, TheDumpShowsRomdOnlyAsOfTheLastSave) {
  RouterEmulator router;
  ASSERT_EQ(router.answer("cfg lan edit --Name Default --IPAddress 10.0.0.1"), kSuccess);
  ASSERT_EQ(router.answer("cfg wlan edit --Band 5GHz --MainSSID 1 --MaxAssociatedDevices 48 "
                          "--wpaMode wpa3sae"),
            kSuccess);
  EXPECT_EQ(Json::parse(router.answer("zycli cfgdump romd"))["IP"]["Interface"][0]["IPAddress"],
            "192.168.1.1");

  ASSERT_EQ(router.answer("zycli save_default save romd"), kSuccess);
  ASSERT_EQ(router.answer("cfg lan edit --Name Default --IPAddress 10.0.0.2"), kSuccess);
  const Json dump = Json::parse(router.answer("zycli cfgdump romd"));
  EXPECT_EQ(dump["IP"]["Interface"][0]["IPAddress"], "10.0.0.1");
  EXPECT_EQ(dump["IP"]["Interface"][0]["DHCP_LeaseTime"], 86400);
  const Json& five_ghz_main = dump["WiFi"]["AccessPoint"][4];
  EXPECT_EQ(five_ghz_main["MaxAssociatedDevices"], 48);
  EXPECT_EQ(five_ghz_main["Security"]["ModeEnabled"], "WPA3-Personal");
  EXPECT_EQ(dump["WiFi"]["Radio"][1]["MaxAssociatedDevices"], 48);
}

// Every member with `key` anywhere below `value`, and the deepest level at which one stands.
void find_key(const Json& value, const std::string& key, int depth, int& count, int& deepest) {
  if (value.is_object()) {
    for (const auto& [k, v] : value.items()) {
      if (k == key) {
        ++count;
        deepest = std::max(deepest, depth);
      }
      find_key(v, key, depth + 1, count, deepest);
    }
  } else if (value.is_array()) {
    for (const Json& element : value) find_key(element, key, depth + 1, count, deepest);
  }
}

void count_numbers(const Json& value, int& integers, int& fractions) {
  if (value.is_number_float()) ++fractions;
  if (value.is_number_integer()) ++integers;
  if (value.is_structured()) {
    for (const Json& element : value) count_numbers(element, integers, fractions);
  }
}

TEST(RouterEmulatorDump, LooksLikeARealDump) {
  for (const DeviceProfile& model : kDeviceProfiles) {
    RouterEmulator router = emulator_for(&model);
    const std::string text = router.answer("zycli cfgdump romd");
    const Json dump = Json::parse(text);
    EXPECT_EQ(dump.dump(2, ' ', false), text) << "members keep the router's order";
    EXPECT_EQ(dump["DeviceInfo"]["ModelName"], std::string(model.short_name));

    const Json& ssids = dump.at("WiFi").at("SSID");
    ASSERT_GE(ssids.size(), 2u);
    for (const Json& ssid : ssids) EXPECT_FALSE(ssid.at("SSID").get<std::string>().empty());
    const Json& access_points = dump.at("WiFi").at("AccessPoint");
    ASSERT_GE(access_points.size(), 2u);
    for (const Json& ap : access_points) {
      for (const char* key : {"PreSharedKey", "WEPKey", "KeyPassphrase"}) {
        EXPECT_TRUE(ap.at("Security").contains(key)) << key;
      }
    }

    const Json& groups = dump.at("X_ZYXEL_LoginCfg").at("LogGp");
    ASSERT_GE(groups.size(), 3u);
    int deepest_of_all = 0;
    for (const char* key :
         {"Password", "DefaultPassword", "DefaultGuiPassword", "shadow", "smbpasswd"}) {
      int count = 0;
      int deepest = 0;
      find_key(groups, key, 0, count, deepest);
      EXPECT_GE(count, 1) << key;
      deepest_of_all = std::max(deepest_of_all, deepest);
    }
    EXPECT_GE(deepest_of_all, 5) << "some password members sit deeper than an account";
    int lower_case = 0;
    int unused = 0;
    find_key(groups, "password", 0, lower_case, unused);
    EXPECT_GE(lower_case, 1) << "a key that differs only in case";
    int outside = 0;
    find_key(dump.at("ManagementServer"), "Password", 0, outside, unused);
    EXPECT_EQ(outside, 1) << "a password member outside the login groups";

    int integers = 0;
    int fractions = 0;
    count_numbers(dump, integers, fractions);
    EXPECT_GT(integers, 0);
    EXPECT_GT(fractions, 0);
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x80;
    })) << "text outside ASCII, written as itself";
    EXPECT_EQ(text.find("\\u"), std::string::npos);
  }
}

TEST(RouterEmulatorOptions, ADumpTextIsServedVerbatim) {
  EmulatorOptions options;
  options.dump_text = std::make_shared<const std::string>("{\"not\": \"parsed\", \"ä\": 1.50}");
  RouterEmulator router(options);
  ASSERT_EQ(router.answer("cfg lan edit --Name Default --IPAddress 10.0.0.1"), kSuccess);
  ASSERT_EQ(router.answer("zycli save_default save romd"), kSuccess);
  EXPECT_EQ(router.answer("zycli cfgdump romd"), *options.dump_text);
}

TEST(RouterEmulatorOptions, AcceptAllAnswersSuccessButStillListsAndDumps) {
  EmulatorOptions options;
  options.accept_all = true;
  options.wan_names = std::vector<std::string>{"WAN1"};
  RouterEmulator router(options);
  for (const std::string command :
       {"", "cfg vlan edit --Index 1", "cfg firewall edit --Level medium", "show version",
        "cfg wan add --Name WAN1", "cfg lan edit --Name Default --EnableDHCP"}) {
    EXPECT_EQ(router.answer(command), kSuccess) << command;
  }
  // What it understands still changes the state.
  EXPECT_EQ(router.answer("cfg wan add --Name IPTV"), kSuccess);
  EXPECT_EQ(interface_names(router.answer("cfg wan get")),
            (std::vector<std::string>{"WAN1", "IPTV"}));
  EXPECT_NO_THROW(Json::parse(router.answer("zycli cfgdump romd")));
}

TEST(RouterModelNames, ReadsTheShortAndTheOperatorsNames) {
  EXPECT_EQ(parse_router_model("AX7501"), &model_row(kZyxelAX7501));
  EXPECT_EQ(parse_router_model("EX5601-T0"), &model_row(kZyxelEX5601T0));
  EXPECT_EQ(parse_router_model("WX5600"), &model_row(kZyxelWX5600));
  EXPECT_EQ(parse_router_model("Zyxel AX 7501"), &model_row(kZyxelAX7501));
  EXPECT_EQ(parse_router_model("Zyxel EX 5601-T0"), &model_row(kZyxelEX5601T0));
  EXPECT_EQ(parse_router_model("Zyxel WX 5600"), &model_row(kZyxelWX5600));
  // Every model of the device table, by either of its names.
  for (const DeviceProfile& device : kDeviceProfiles) {
    EXPECT_EQ(parse_router_model(device.name), &device) << device.name;
    EXPECT_EQ(parse_router_model(device.short_name), &device) << device.short_name;
  }
  EXPECT_EQ(parse_router_model("ax7501"), nullptr);
  EXPECT_EQ(parse_router_model("EX5601"), nullptr);
  EXPECT_EQ(parse_router_model(""), nullptr);
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// The check before clearing counts only what every router refuses; what rests on this model's
// own assumptions is a doubt. The answer says which, at a place no value reaches.
TEST(RouterModelRefusals, AnswersTellCertainRefusalsFromDoubts) {
  struct Case {
    std::vector<std::string> before;  // accepted first
    std::string command;
    ModelRefusal kind;
  };
  const std::string add = "cfg sp_trust_domain add --IPAddressPrefix ";
  const std::vector<Case> cases = {
      {{}, "cfg bogus edit --X 1", ModelRefusal::certain},
      {{}, "cfg wlan edit --Band 2.4GHz --Bogus 1", ModelRefusal::certain},
      {{}, "cfg wlan edit --Band 2.4GHz --MaxAssociatedDevices", ModelRefusal::certain},
      {{},
       "cfg wlan edit --Band 5GHz --MaxAssociatedDevices voice.example.net",
       ModelRefusal::certain},
      {{}, "cfg firewall edit --enableDos true", ModelRefusal::certain},
      {{}, "cfg tr69 edit --PeriodicInformInterval TRUE", ModelRefusal::certain},
      {{}, "cfg lan edit stray --Name Default", ModelRefusal::certain},
      {{}, " --ProxyServerPort TRUE", ModelRefusal::certain},
      // A duplicate the run made itself.
      {{add + "198.51.100.0/24"}, add + "198.51.100.0/24", ModelRefusal::certain},
      // Ranges, forms and entries the model assumes.
      {{}, "cfg wlan edit --Band 2.4GHz --MaxAssociatedDevices 5060", ModelRefusal::doubt},
      {{}, "cfg tr69 edit --PeriodicInformInterval 5", ModelRefusal::doubt},
      {{}, "cfg lan edit --Name Default --IPAddress 192.168.1.300", ModelRefusal::doubt},
      {{}, "cfg wan add --Name MGMT --Enable 1", ModelRefusal::doubt},  // a factory entry
      {{}, "cfg mgmt_srv edit --Index 9 --Mode None", ModelRefusal::doubt},
      {{}, "cfg wlan edit --Band 2.4GHz --bandwidth 80", ModelRefusal::doubt},
  };
  for (const Case& c : cases) {
    RouterEmulator router = emulator_for(&model_row(kZyxelEX5601T0));
    for (const std::string& command : c.before) ASSERT_EQ(router.answer(command), kSuccess);
    const std::string answer = router.answer(c.command);
    ASSERT_TRUE(answer.starts_with("Operation failed: ")) << c.command << " -> " << answer;
    EXPECT_EQ(model_refusal(answer), c.kind) << c.command << " -> " << answer;
  }
  // After a factory reset the run's own entries are gone: adding one again is no duplicate.
  RouterEmulator router = emulator_for(&model_row(kZyxelEX5601T0));
  ASSERT_EQ(router.answer(add + "10.0.0.0/8"), kSuccess);
  ASSERT_EQ(router.answer("sys atcd"), kSuccess);
  EXPECT_EQ(router.answer(add + "10.0.0.0/8"), kSuccess);
}

TEST(RouterModelRefusals, AValueCannotPassForACertainReason) {
  // Only the text right after "Operation failed: " counts; a value quoted later does not.
  EXPECT_EQ(model_refusal("Operation failed: invalid value \"unknown command \" for --X"),
            ModelRefusal::doubt);
  EXPECT_EQ(model_refusal("Operation failed: cfg wan add: an entry with --Name "
                          "x: duplicate of an entry an earlier command added already exists"),
            ModelRefusal::doubt);
  EXPECT_EQ(model_refusal("something else\n"), ModelRefusal::certain);
}

}  // namespace
}  // namespace cpe
