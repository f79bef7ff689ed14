#include "core/cfg_sections/cfg_wan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "core/dump_tree.h"
#include "core/dump_tree_reader.h"
#include "core/extraction.h"
#include "core/json_writer.h"
#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"

namespace cpe::cfg_wan {
namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::row_e;
using testing::row_ef;

constexpr const char* kPrefix24 = "cfg wlan edit --Band 2.4GHz --MainSSID 1";
constexpr const char* kPrefix5 = "cfg wlan edit --Band 5GHz --MainSSID 1";
constexpr const char* kEnableWarning = "WARNING: Unexpected input to 5GHz Enable";
constexpr const char* kMeshWarning = "WARNING: Cannot add Mesh when multiple SSIDs are enabled";
constexpr const char* kSsidFormatWarning =
    "WARNING: Check the format of SSIDs in config document. Added SSIDs from both customer "
    "configuration and comment.";
constexpr const char* kSsidInjectorWarning =
    "Something has gone terribly wrong with SSID! Must be checked manually!";

struct Case {
  std::string input;
  std::string expected;
};

void expect_table(std::string (*translator)(std::string_view), const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(translator(c.input), c.expected) << '"' << c.input << '"';
}

// Both WiFi sections as the run builds them: the 2.4 GHz and 5 GHz ranges of the layout filled
// from the given rows, extracted, assembled with the layout's lists, cut into commands.
struct WifiResult {
  std::vector<std::string> commands24;
  std::vector<std::string> commands5;
  std::string console;
};

WifiResult wifi_sections(std::string_view practice, std::string_view device,
                         const std::vector<Row>& rows24, const std::vector<Row>& rows5,
                         RunState& state) {
  choose_layout(target_of(practice, device), state);
  const SectionLayout& wifi = state.traversal_dict.at("wifi");
  const SectionLayout& wifi5 = state.traversal_dict.at("wifi5");
  Grid grid(static_cast<std::size_t>(wifi.start));
  grid.insert(grid.end(), rows24.begin(), rows24.end());
  grid.resize(static_cast<std::size_t>(wifi5.start));
  grid.insert(grid.end(), rows5.begin(), rows5.end());
  std::ostringstream console;
  const ValueList values24 =
      assign_customer_config(wifi.start, wifi.end, 1, grid, wifi.comment_rows, console);
  const ValueList values5 =
      assign_customer_config(wifi5.start, wifi5.end, 1, grid, wifi5.comment_rows, console);
  const Sections sections = make_sections();
  const std::string text24 =
      set_section(sections.at("wifi"), values24, wifi.functions, state, console);
  const std::string text5 =
      set_section(sections.at("wifi5"), values5, wifi5.functions, state, console);
  return {split_commands(text24), split_commands(text5), console.str()};
}

TEST(WifiSections, WorkedExampleV4) {
  RunState state;
  const WifiResult result = wifi_sections(
      kBestPracticeV4, kZyxelAX7501,
      {row_e("True"), row_ef("HomeNet, HomeNet-5", ""), row_e("False"), row_e("WPA2-PSK/WPA3-SAE"),
       row_e("True"), row_e("False"), row_e("Auto"), row_e("True"), row_e("20/40 MHz"),
       row_e("32")},
      {row_e("True"), row_e("80 MHz"), row_e("b/g/n/ax"), row_e("64"), row_e("True")}, state);
  EXPECT_THAT(result.commands24,
              ElementsAre("",
                          std::string(kPrefix24) +
                              " --oneSsidEnable 1 --AutoGenPSK 0 --securityLevel MoreSecure "
                              "--wpaMode wpa2pskwpa3sae",
                          "cfg wmm edit --Index 1 --UapsdEnable 1 ",
                          std::string(kPrefix24) + " --wlEnable 1 --bandwidth 40 --channel auto "
                                                   "--MaxAssociatedDevices 32"));
  EXPECT_THAT(
      result.commands5,
      ElementsAre("",
                  std::string(kPrefix5) + " --wlEnable 1 --bandwidth 80 --channel auto "
                                          "--MaxAssociatedDevices 64 --X_ZYXEL_Multicast_Fwd 1 ",
                  "cfg wlan edit --MainSSID 1 --Band 2.4GHz --X_ZYXEL_Multicast_Fwd 1"));
  EXPECT_EQ(result.console, "");
  const State& wifi = state.wifi;
  EXPECT_EQ(wifi.flag_ssid, "HomeNet");
  EXPECT_EQ(wifi.flag_ssid5, "HomeNet-5");
  EXPECT_TRUE(wifi.flag_one_ssid);
  EXPECT_FALSE(wifi.mesh_flag);
  EXPECT_EQ(wifi.mesh_commands, "cfg wifi_easy_mesh edit --EasyMeshEnable 0 --Controller_mode 0");
  EXPECT_EQ(wifi.flag_802, "wlan config --wlmode primary b,g,n,ax");
  EXPECT_THAT(wifi.warnings, IsEmpty());
}

TEST(WifiSections, V3HasNoAutogenMeshRoleOrMulticast) {
  for (std::string_view device : {kZyxelEX5601T0, kZyxelWX5600}) {
    RunState state;
    const WifiResult result =
        wifi_sections(kBestPracticeV3, device,
                      {row_e("false"), row_ef("Office", "Office-5"), row_e("WPA2"), row_e("false"),
                       row_e("true"), row_e("false"), row_e("20 MHz"), row_e("n/a")},
                      {row_e("maybe"), row_e("160 MHz"), row_e("b,g"), row_e("16")}, state);
    EXPECT_THAT(result.commands24,
                ElementsAre("",
                            std::string(kPrefix24) +
                                " --oneSsidEnable 0 --securityLevel MoreSecure --wpaMode wpa2",
                            "cfg wmm edit --Index 1 --UapsdEnable 0 ",
                            std::string(kPrefix24) + " --wlEnable 0 --bandwidth 20 --channel auto"))
        << device;
    EXPECT_THAT(result.commands5,
                ElementsAre("", std::string(kPrefix5) +
                                    " --bandwidth 160 --channel auto --MaxAssociatedDevices 16"))
        << device;
    const State& wifi = state.wifi;
    EXPECT_FALSE(wifi.flag_one_ssid);
    EXPECT_EQ(wifi.flag_ssid, "OfficeOffice-5");
    EXPECT_EQ(wifi.flag_ssid5, "");
    EXPECT_EQ(wifi.mesh_commands, "cfg wifi_easy_mesh edit");
    EXPECT_EQ(wifi.flag_802, "wlan config --wlmode primary b,g");
    EXPECT_THAT(wifi.warnings, ElementsAre(kSsidFormatWarning, kMeshWarning, kEnableWarning))
        << device;
  }
}

TEST(WifiSections, WmmReopensThe24CommandEvenWithNothingAfterIt) {
  RunState state;
  const WifiResult result =
      wifi_sections(kBestPracticeV4, kZyxelAX7501,
                    {row_e(""), row_ef("", ""), row_e(""), row_e(""), row_e("TRUE"), row_e(""),
                     row_e(""), row_e("true"), row_e(""), row_e("")},
                    {row_e("true"), row_e(""), row_e(""), row_e(""), row_e("false")}, state);
  EXPECT_THAT(result.commands24,
              ElementsAre("", kPrefix24, "cfg wmm edit --Index 1 --UapsdEnable 1 ",
                          std::string(kPrefix24) + " --wlEnable 1"));
  EXPECT_THAT(result.commands5,
              ElementsAre("", std::string(kPrefix5) + " --wlEnable 1 --X_ZYXEL_Multicast_Fwd 0 ",
                          "cfg wlan edit --MainSSID 1 --Band 2.4GHz --X_ZYXEL_Multicast_Fwd 0"));
  EXPECT_THAT(state.wifi.warnings, IsEmpty());
}

TEST(WifiSections, PlainTextOnTheSsidRowEndsThe24Assembly) {
  // The V4 2.4 GHz list run over values without the SSID comment row.
  RunState state;
  const ValueList values = {Value("true"), Value("Net"), Value("true")};
  std::ostringstream console;
  EXPECT_EQ(set_section(kPrefix24, values, wifi_functions4(), state, console),
            std::string(kPrefix24) + " --oneSsidEnable 1");
  EXPECT_EQ(console.str(), "Index error in set section!\n");
  EXPECT_EQ(state.wifi.flag_ssid, "");
}

TEST(SwitchTranslators, LowerCasedWholeWords) {
  expect_table(set_autogen_pw, {{"TRUE", " --AutoGenPSK 1"},
                                {"False", " --AutoGenPSK 0"},
                                {"true ", ""},
                                {"yes", ""},
                                {"", ""}});
  expect_table(
      set_wmm_apsd,
      {{"False", "cfg wmm edit --Index 1 --UapsdEnable 0 cfg wlan edit --Band 2.4GHz --MainSSID 1"},
       {"TRUE", "cfg wmm edit --Index 1 --UapsdEnable 1 cfg wlan edit --Band 2.4GHz --MainSSID 1"},
       {"t rue", ""},
       {"", ""}});
  expect_table(multicast_forwarding,
               {{"True",
                 " --X_ZYXEL_Multicast_Fwd 1 cfg wlan edit --MainSSID 1 --Band 2.4GHz "
                 "--X_ZYXEL_Multicast_Fwd 1"},
                {"FALSE",
                 " --X_ZYXEL_Multicast_Fwd 0 cfg wlan edit --MainSSID 1 --Band 2.4GHz "
                 "--X_ZYXEL_Multicast_Fwd 0"},
                {"1", ""},
                {"", ""}});
}

TEST(OneSsid, OnlyFalseClearsTheFlag) {
  State state;
  EXPECT_EQ(one_ssid("TRUE", state), " --oneSsidEnable 1");
  EXPECT_TRUE(state.flag_one_ssid);
  EXPECT_EQ(one_ssid("no", state), "");
  EXPECT_TRUE(state.flag_one_ssid);
  EXPECT_EQ(one_ssid("False", state), " --oneSsidEnable 0");
  EXPECT_FALSE(state.flag_one_ssid);
  EXPECT_EQ(one_ssid("true", state), " --oneSsidEnable 1");
  EXPECT_FALSE(state.flag_one_ssid) << "switching one SSID on again does not restore the flag";
}

TEST(SetActive, UnexpectedValueWarnsOnEitherBand) {
  State state;
  EXPECT_EQ(set_active("TRUE", state), " --wlEnable 1");
  EXPECT_EQ(set_active("false", state), " --wlEnable 0");
  EXPECT_THAT(state.warnings, IsEmpty());
  EXPECT_EQ(set_active("yes", state), "");
  EXPECT_EQ(set_active("", state), "");
  EXPECT_THAT(state.warnings, ElementsAre(kEnableWarning, kEnableWarning));
}

TEST(SetFreq, BandwidthWordsOf24GHz) {
  expect_table(set_freq, {{"20 MHz", " --bandwidth 20 --channel auto"},
                          {"20", " --bandwidth 20 --channel auto"},
                          {"20MHz Auto", " --bandwidth 20 --channel auto"},
                          {"20 / 40 MHz Auto", " --bandwidth 40 --channel auto"},
                          {"20/40 auto", " --bandwidth 40 --channel auto"},
                          {"40/20 Auto", " --bandwidth 40 --channel auto"},
                          {"40", " --bandwidth 40 --channel auto"},
                          {"Zyxel Default", " --bandwidth default --channel auto"},
                          {"80 MHz", ""},
                          {"160 MHz", ""},
                          {"20-40", ""},
                          {"", ""}});
}

TEST(SetFreq5, BandwidthWordsOf5GHz) {
  expect_table(set_freq5, {{"Zyxel Default", " --bandwidth default --channel auto"},
                           {"20 MHz auto", " --bandwidth 20 --channel auto"},
                           {"40 MHz auto", " --bandwidth 40 --channel auto"},
                           {"20/40", " --bandwidth 40 --channel auto"},
                           {"40/20 MHz Auto", " --bandwidth 40 --channel auto"},
                           {"20/40 auto", ""},
                           {"40/20 auto", ""},
                           {"80", " --bandwidth 80 --channel auto"},
                           {"20/40/80 MHz", " --bandwidth 80 --channel auto"},
                           {"80/40/20 MHz Auto", " --bandwidth 80 --channel auto"},
                           {"80/40/20 auto", ""},
                           {"160 MHz", " --bandwidth 160 --channel auto"},
                           {"20/40/80/160", " --bandwidth 160 --channel auto"},
                           {"160/80/40/20 auto", " --bandwidth 160 --channel auto"},
                           {"320 MHz", ""},
                           {"", ""}});
}

TEST(SetSecurityMode, ContainmentInRuleOrder) {
  constexpr const char* kBoth = " --securityLevel MoreSecure --wpaMode wpa2pskwpa3sae";
  expect_table(set_security_mode,
               {{"WPA2-PSK/WPA3-SAE", kBoth},
                {"WPA2/WPA3", kBoth},
                {"wpa3 wpa2", kBoth},
                {"Zyxel default", kBoth},
                {"WPA2-PSK", " --securityLevel MoreSecure --wpaMode wpa2psk"},
                {"W P A 2 psk", " --securityLevel MoreSecure --wpaMode wpa2psk"},
                {"WPA2 Enterprise", " --securityLevel MoreSecure --wpaMode wpa2"},
                {"WPA3", " --securityLevel MoreSecure --wpaMode wpa3sae"},
                {"WPA3 default", " --securityLevel MoreSecure --wpaMode wpa3sae"},
                {"WPA", ""},
                {"", ""}});
}

TEST(SetSsid, PairHandling) {
  struct SsidCase {
    Value value;
    std::string ssid;
    std::string ssid5;
    std::vector<std::string> warnings;
  };
  const std::vector<SsidCase> cases = {
      {Value("Net-A,Net-B", ""), "Net-A", "Net-B", {}},
      {Value(" Net A ,\tNet B , Net C", ""), "Net A", "Net B", {}},
      {Value("Net-A", "Net-B"), "Net-ANet-B", "old-5", {kSsidFormatWarning}},
      {Value("Net-A,", "Net-B"), "Net-A", "Net-B", {kSsidFormatWarning}},
      {Value("Net-A", ""), "Net-A", "old-5", {}},
      {Value(",Net-B", ""), "", "Net-B", {}},
      {Value("N/A", "Net-B"), "old", "old-5", {}},
      {Value("", "Net-B"), "old", "old-5", {}},
      {Value("Zyxel Default", ""), "old", "old-5", {}},
  };
  for (const SsidCase& c : cases) {
    State state;
    state.flag_ssid = "old";
    state.flag_ssid5 = "old-5";
    EXPECT_EQ(set_ssid(c.value, state), "");
    EXPECT_EQ(state.flag_ssid, c.ssid) << c.value.customer_value();
    EXPECT_EQ(state.flag_ssid5, c.ssid5) << c.value.customer_value();
    EXPECT_EQ(state.warnings, c.warnings) << c.value.customer_value();
  }
  State state;
  EXPECT_THROW(set_ssid(Value("Net-A"), state), IndexError);
}

TEST(SplitSsids, TrimsPiecesAndKeepsEmptyOnes) {
  EXPECT_THAT(split_ssids("a, b ,c"), ElementsAre("a", "b", "c"));
  EXPECT_THAT(split_ssids(" a  b "), ElementsAre("a  b"));
  EXPECT_THAT(split_ssids(",, x\n"), ElementsAre("", "", "x"));
  EXPECT_THAT(split_ssids(""), ElementsAre(""));
  EXPECT_THAT(split_ssids(" "), ElementsAre(""));
}

TEST(Mesh, OneSsidAndMeshInterplay) {
  State state;
  EXPECT_EQ(set_mpro_mesh("TRUE", state), "");
  EXPECT_TRUE(state.mesh_flag);
  EXPECT_EQ(set_mpro_mesh("false", state), "");
  EXPECT_EQ(set_mpro_mesh("on", state), "");
  EXPECT_EQ(state.mesh_commands, "cfg wifi_easy_mesh edit --EasyMeshEnable 1 --EasyMeshEnable 0");
  EXPECT_THAT(state.warnings, IsEmpty());

  State multiple;
  one_ssid("false", multiple);
  EXPECT_EQ(set_mpro_mesh("true", multiple), "");
  EXPECT_FALSE(multiple.mesh_flag);
  EXPECT_EQ(multiple.mesh_commands, "cfg wifi_easy_mesh edit");
  EXPECT_THAT(multiple.warnings, ElementsAre(kMeshWarning));
  // Switching mesh off needs no single SSID.
  set_mpro_mesh("False", multiple);
  EXPECT_EQ(multiple.mesh_commands, "cfg wifi_easy_mesh edit --EasyMeshEnable 0");
}

TEST(Mesh, RoleWords) {
  State state;
  for (const char* role : {"Auto", "CONTROLLER", "agent", "master", "", " auto"}) {
    EXPECT_EQ(set_mesh_role(role, state), "") << role;
  }
  EXPECT_EQ(state.mesh_commands,
            "cfg wifi_easy_mesh edit --Controller_mode 0 --Controller_mode 1 --Controller_mode 2");
}

TEST(Mesh, EachRunStartsWithOneSsidAndTheBareMeshCommand) {
  RunState first;
  one_ssid("false", first.wifi);
  RunState second;
  EXPECT_TRUE(second.wifi.flag_one_ssid);
  set_mpro_mesh("true", second.wifi);
  EXPECT_EQ(second.wifi.mesh_commands, "cfg wifi_easy_mesh edit --EasyMeshEnable 1");
  EXPECT_THAT(second.wifi.warnings, IsEmpty());
}

TEST(SetMaxClients, InvalidWordsGiveNothingElseTheTextAsTyped) {
  for (auto translator : {set_max_clients, set_max_clients5}) {
    expect_table(translator, {{"32", " --MaxAssociatedDevices 32"},
                              {" 32", " --MaxAssociatedDevices  32"},
                              {"many", " --MaxAssociatedDevices many"},
                              {"0", ""},
                              {"-1", ""},
                              {"n/a", ""},
                              {"N / A", ""},
                              {"Zyxel default", ""},
                              {"Zyxel Default / Not configured", ""},
                              {"None", ""},
                              {"", ""}});
  }
}

TEST(SetProtocol, AppendsTheModeTextsWithoutSeparator) {
  struct ModeCase {
    const char* value;
    const char* appended;
  };
  const std::vector<ModeCase> cases = {
      {"b", "wlan config --wlmode primary b"},
      {"G", "wlan config --wlmode primary g"},
      {"n", "wlan config --wlmode primary n"},
      {"b/g", "wlan config --wlmode primary b,g"},
      {"B, G", "wlan config --wlmode primary b,g"},
      {"b/g/n", "wlan config --wlmode primary b,g,n"},
      {"b,g,n", "wlan config --wlmode primary b,g,n"},
      {"B/G/N/AX", "wlan config --wlmode primary b,g,n,ax"},
      {"b,g,n,ax", "wlan config --wlmode primary b,g,n,ax"},
      {"ax", ""},
      {"b/g/n/ac", ""},
      {"", ""},
  };
  for (const ModeCase& c : cases) {
    State state;
    EXPECT_EQ(set_protocol(c.value, state), "");
    EXPECT_EQ(state.flag_802, c.appended) << c.value;
  }
  State state;
  set_protocol("b", state);
  set_protocol("n", state);
  EXPECT_EQ(state.flag_802, "wlan config --wlmode primary bwlan config --wlmode primary n");
}

// The injector works on the dump tree; the tests look at it as JSON, as the saved file has it.
DumpTree tree_of(const ordered_json& dump) { return read_dump_tree(write_json(dump)); }
ordered_json json_of(const DumpTree& tree) { return ordered_json::parse(write_json(tree.root())); }

ordered_json dump_with_entries(int count) {
  ordered_json dump = {{"WiFi", {{"SSID", ordered_json::array()}}}, {"Other", 1}};
  for (int i = 0; i < count; ++i) {
    dump["WiFi"]["SSID"].push_back(
        {{"Enable", true}, {"SSID", "Zyxel_" + std::to_string(i)}, {"X_ZYXEL_SSIDPrefix", ""}});
  }
  return dump;
}

TEST(SsidInjector, OneSsidPrefixesEveryEntry) {
  State state;
  state.flag_ssid = "HomeNet";
  state.flag_ssid5 = "HomeNet-5";
  DumpTree tree = tree_of(dump_with_entries(6));
  ssid_injector(tree, state);
  ordered_json dump = json_of(tree);
  for (const auto& entry : dump["WiFi"]["SSID"]) {
    EXPECT_EQ(entry["SSID"], "");
    EXPECT_EQ(entry["X_ZYXEL_SSIDPrefix"], "HomeNet_");
  }
  EXPECT_EQ(dump["Other"], 1);
  EXPECT_EQ(dump.begin().key(), "WiFi") << "member order is kept";
  EXPECT_EQ(dump["WiFi"]["SSID"][0].begin().key(), "Enable");
  EXPECT_THAT(state.warnings, IsEmpty());
}

TEST(SsidInjector, TwoSsidsSplitAfterTheFourth24GHzEntries) {
  State state;
  state.flag_one_ssid = false;
  state.flag_ssid = "Net";
  state.flag_ssid5 = "Net-5";
  DumpTree tree = tree_of(dump_with_entries(6));
  ssid_injector(tree, state);
  ordered_json dump = json_of(tree);
  const auto& entries = dump["WiFi"]["SSID"];
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(entries[i]["SSID"], "") << i;
    EXPECT_EQ(entries[i]["X_ZYXEL_SSIDPrefix"], i < 4 ? "Net_" : "Net-5_") << i;
  }
  EXPECT_THAT(state.warnings, IsEmpty());
}

TEST(SsidInjector, SsidsReadThroughTheSectionKeepTheTextAsTyped) {
  // The SSID row goes through set_section, which marks a value's "cfg " and "--" for the commands
  // it may be copied into; the dump must get the names as the sheet has them.
  RunState run;
  std::ostringstream console;
  const Translator list[] = {
      [](const Value& value, RunState& state) { return set_ssid(value, state.wifi); }};
  set_section("", {Value("My cfg net, Home --5G", "")}, list, run, console);
  run.wifi.flag_one_ssid = false;
  DumpTree tree = tree_of(dump_with_entries(6));
  ssid_injector(tree, run.wifi);
  const ordered_json dump = json_of(tree);
  EXPECT_EQ(dump["WiFi"]["SSID"][0]["X_ZYXEL_SSIDPrefix"], "My cfg net_");
  EXPECT_EQ(dump["WiFi"]["SSID"][5]["X_ZYXEL_SSIDPrefix"], "Home --5G_");
}

TEST(SsidInjector, MissingSsidsWarnAndLeaveTheDump) {
  struct FlagCase {
    bool one;
    const char* ssid;
    const char* ssid5;
  };
  const std::vector<FlagCase> cases = {
      {true, "", "Net-5"},
      {true, "N/A", ""},
      {false, "Net", ""},
      {false, "", "Net-5"},
      {false, "Net", "Zyxel Default"},
  };
  for (const FlagCase& c : cases) {
    State state;
    state.flag_one_ssid = c.one;
    state.flag_ssid = c.ssid;
    state.flag_ssid5 = c.ssid5;
    DumpTree tree = tree_of(dump_with_entries(2));
    ssid_injector(tree, state);
    EXPECT_EQ(json_of(tree), dump_with_entries(2)) << c.ssid << " / " << c.ssid5;
    EXPECT_THAT(state.warnings, ElementsAre(kSsidInjectorWarning)) << c.ssid << " / " << c.ssid5;
  }
}

TEST(SsidInjector, DumpWithoutAnSsidListIsAClearError) {
  State state;
  state.flag_ssid = "Net";
  for (const char* text : {R"({})", R"({"WiFi":{"Radio":[]}})", R"({"WiFi":{"SSID":"x"}})",
                           R"({"WiFi":[]})", R"({"WiFi":{"SSID":[{"SSID":"a"},3]}})", R"([])"}) {
    const ordered_json original = ordered_json::parse(text);
    DumpTree tree = tree_of(original);
    EXPECT_THROW(ssid_injector(tree, state), std::invalid_argument) << original.dump();
    EXPECT_EQ(json_of(tree), original);
  }
  EXPECT_THAT(state.warnings, IsEmpty());
}

TEST(SsidInjector, AnSsidThatIsNotUtf8LeavesTheDumpAsItWas) {
  // The 5 GHz name is bad: the 2.4 GHz entries before it must not have been changed already.
  State state;
  state.flag_one_ssid = false;
  state.flag_ssid = "Net";
  state.flag_ssid5 = "Net\xc3";  // a sequence cut short
  DumpTree tree = tree_of(dump_with_entries(6));
  EXPECT_THROW(ssid_injector(tree, state), std::invalid_argument);
  EXPECT_EQ(json_of(tree), dump_with_entries(6));
  // With one SSID the unused 5 GHz name is not written, so it stands in the way of nothing.
  state.flag_one_ssid = true;
  ssid_injector(tree, state);
  EXPECT_EQ(json_of(tree)["WiFi"]["SSID"][5]["X_ZYXEL_SSIDPrefix"], "Net_");
}

TEST(WifiLists, LengthsMatchTheLayoutRanges) {
  for (const LayoutMap& layout : {layout_map(kGenericV4Layout), layout_map(kGenericV3Layout),
                                  layout_map(model_row(kZyxelWX5600).v3_layout.sections)}) {
    for (const char* prefix : {"wifi", "wifi5"}) {
      const SectionLayout& section = layout.at(prefix);
      EXPECT_EQ(section.functions.size(), static_cast<std::size_t>(section.end - section.start))
          << prefix;
    }
  }
  EXPECT_EQ(wifi_functions4().size(), 10u);
  EXPECT_EQ(wifi5_functions4().size(), 5u);
  EXPECT_EQ(wifi_functions3().size(), 8u);
  EXPECT_EQ(wifi5_functions3().size(), 4u);
}

}  // namespace
}  // namespace cpe::cfg_wan
