#include "core/cfg_sections/cfg_voip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/layouts.h"
#include "core/models.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "support/grid_builder.h"
#include "support/run_target_of.h"
#include "support/section_assembly.h"

namespace cpe::cfg_voip {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::row_e;

struct Case {
  std::string input;
  std::string expected;
};

void expect_table(std::string (*translator)(std::string_view), const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(translator(c.input), c.expected) << '"' << c.input << '"';
}

TEST(VoipInvalids, ComparedCleanedByExactEquality) {
  for (const char* word : {"", "Zyxel Default", "zyxel default / not configured", "N / A", "FALSE",
                           "None", "null", "NIL", "0", " -1 "}) {
    EXPECT_TRUE(is_invalid(word)) << '"' << word << '"';
  }
  for (const char* word : {"00", "-", "no", "Zyxel", "n/a/", "\t", "1"}) {
    EXPECT_FALSE(is_invalid(word)) << '"' << word << '"';
  }
}

TEST(VoipValueTranslators, CopyValidValuesAsTyped) {
  expect_table(set_service_provider, {{"SIP1", "cfg sip_sp edit --Index 1 --ProfName SIP1"},
                                      {"My SIP", "cfg sip_sp edit --Index 1 --ProfName My SIP"},
                                      {"", ""},
                                      {"None", ""},
                                      {"-1", ""}});
  expect_table(set_local_port, {{"5060", " --UserAgentPort 5060"}, {"0", ""}, {" 0 ", ""}});
  expect_table(set_proxy_port, {{"5060 ", " --ProxyServerPort 5060 "}, {"-1", ""}});
  expect_table(set_server_address, {{"10.0.0.5", " --ProxyServer 10.0.0.5"},
                                    {"sip.example.net", " --ProxyServer sip.example.net"},
                                    {"Zyxel Default", ""}});
  expect_table(set_server_port, {{"5061", " --ProxyServerPort 5061"}, {"n/a", ""}});
  expect_table(set_service_domain, {{"Example.NET", " --UserAgentDomain Example.NET"},
                                    {"N/A", ""},
                                    {"zyxel default / not configured", ""}});
}

TEST(VoipRfcSupport, OnlyTrueAsTypedSwitchesItOn) {
  expect_table(set_rfc_support, {{"true", " --Rfc3262Support 1"},
                                 {"TRUE", " --Rfc3262Support 1"},
                                 {"yes", " --Rfc3262Support 0"},
                                 {"true ", " --Rfc3262Support 0"},
                                 {"false", ""},
                                 {"", ""},
                                 {"0", ""}});
}

TEST(VoipFlags, TrueThenHeadThenHash) {
  expect_table(set_flags, {{"true", " --RemoveRouteHeader 1 --ReplaceDialDigit 1"},
                           {"True", " --RemoveRouteHeader 1 --ReplaceDialDigit 1"},
                           {"Remove route header", " --RemoveRouteHeader 1"},
                           {"replace hash, remove header", " --RemoveRouteHeader 1"},
                           {"Hash", " --ReplaceDialDigit 1"},
                           {"true ", ""},
                           {"false", ""},
                           {"", ""}});
}

TEST(VoipInterfaceName, DefaultAndAnyBeforeMulti) {
  expect_table(set_interface_name, {{"Zyxel default", " --BoundIfName Any_WAN"},
                                    {"Default", " --BoundIfName Any_WAN"},
                                    {"Any WAN", " --BoundIfName Any_WAN"},
                                    {"Company", " --BoundIfName Any_WAN"},
                                    {"Multi WAN", " --BoundIfName Multi_WAN"},
                                    {"multi or any", " --BoundIfName Any_WAN"},
                                    {"ETHWAN", ""},
                                    {"", ""}});
}

TEST(VoipOutboundProxy, InvalidProxyGivesNothing) {
  const State quiet;
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
      {{"10.0.0.6", "5070"}, " --OutboundProxy 10.0.0.6 --OutboundProxyPort 5070"},
      {{"proxy.example.net ", "5060"},
       " --OutboundProxy proxy.example.net  --OutboundProxyPort 5060"},
      {{"10.0.0.6", ""}, " --OutboundProxy 10.0.0.6 --OutboundProxyPort "},
      {{"Zyxel Default", "5070"}, ""},
      {{"ZyxelDefault", "5070"}, ""},
      {{"", "5070"}, ""},
      {{"", ""}, ""},
      {{"None", "5070"}, ""},
      {{"0", "5070"}, ""},
  };
  for (const auto& [pair, expected] : cases) {
    EXPECT_EQ(set_outbound_proxy(pair.first, pair.second, quiet), expected)
        << '"' << pair.first << "\", \"" << pair.second << '"';
  }
}

TEST(VoipOutboundProxy, WritesThePairOnTheConsoleEvenWhenItGivesNothing) {
  std::ostringstream console;
  const State state{&console};
  set_outbound_proxy("10.0.0.6", "5070", state);
  set_outbound_proxy("", "", state);
  EXPECT_EQ(console.str(), "Outbound proxy: 10.0.0.6, port: 5070\nOutbound proxy: , port: \n");
}

TEST(VoipNofunc, AcceptsTextsAndPairs) {
  EXPECT_EQ(nofunc(Value("Outbound proxy")), "");
  EXPECT_EQ(nofunc(Value("10.0.0.6", "5070")), "");
}

// The VoIP rows of a sheet as the run reads them: the real layout, the comment-next-line
// extraction, the assembly and the cut into commands.
struct VoipRun {
  std::vector<std::string> commands;
  std::string console;
};

VoipRun run_voip(std::string_view practice, const Grid& grid) {
  RunState state;
  std::ostringstream console;
  state.voip.console = &console;
  choose_layout(target_of(practice, kZyxelAX7501), state);
  const ValueList values = testing::extract_voip(state, grid);
  const std::string text =
      testing::assemble(state, make_sections().at("voip"), values, "voip", console);
  return {split_commands(text), console.str()};
}

constexpr const char* kWorkedExampleV4 =
    "cfg sip_sp edit --Index 1 --ProfName SIP1 --UserAgentPort 5060 --ProxyServerPort 5060 "
    "--ProxyServer 10.0.0.5 --ProxyServerPort 5060 --Rfc3262Support 1 --RemoveRouteHeader 1 "
    "--BoundIfName Any_WAN --OutboundProxy 10.0.0.6 --OutboundProxyPort 5070";

TEST(VoipSection, V4WorkedExampleEveryRowReachesItsTranslator) {
  Grid grid(120);
  // Sheet rows 77-88. Row 86 holds a heading that would bind Multi_WAN if a translator read it.
  testing::fill_rows(grid, 76,
                     {row_e("SIP1"), row_e("5060"), row_e("5060"), row_e("10.0.0.5"), row_e("5060"),
                      row_e("N/A"), row_e("True"), row_e("Remove route header"), row_e("Any WAN"),
                      row_e("Multi WAN outbound proxy"), row_e("10.0.0.6"), row_e("5070")});
  const VoipRun run = run_voip(kBestPracticeV4, grid);
  EXPECT_THAT(run.commands, ElementsAre("", kWorkedExampleV4));
  EXPECT_EQ(run.console, "Outbound proxy: 10.0.0.6, port: 5070\n");
}

TEST(VoipSection, V3WorkedExampleEveryRowReachesItsTranslator) {
  Grid grid(120);
  // Sheet rows 66-76: the proxy pair is rows 74 and 75, the interface row 76.
  testing::fill_rows(grid, 65,
                     {row_e("SIP1"), row_e("5060"), row_e("5060"), row_e("10.0.0.5"), row_e("5060"),
                      row_e("N/A"), row_e("True"), row_e("Remove route header"), row_e("10.0.0.6"),
                      row_e("5070"), row_e("Any WAN")});
  const VoipRun run = run_voip(kBestPracticeV3, grid);
  EXPECT_THAT(run.commands,
              ElementsAre("",
                          "cfg sip_sp edit --Index 1 --ProfName SIP1 --UserAgentPort 5060 "
                          "--ProxyServerPort 5060 --ProxyServer 10.0.0.5 --ProxyServerPort 5060 "
                          "--Rfc3262Support 1 --RemoveRouteHeader 1 --OutboundProxy 10.0.0.6 "
                          "--OutboundProxyPort 5070 --BoundIfName Any_WAN"));
  EXPECT_EQ(run.console, "Outbound proxy: 10.0.0.6, port: 5070\n");
}

TEST(VoipSection, ListsConsumeEveryValueOfTheirRange) {
  for (std::string_view practice : kPractices) {
    RunState state;
    choose_layout(target_of(practice, kZyxelEX5601T0), state);
    const SectionLayout& voip = state.traversal_dict.at("voip");
    EXPECT_EQ(voip.functions.size(), static_cast<std::size_t>(voip.end - voip.start)) << practice;
  }
}

TEST(VoipSection, EmptyProxyRowsSendNoOutboundProxyOption) {
  Grid grid(120);
  testing::fill_rows(grid, 76, {row_e("SIP1")});
  const VoipRun run = run_voip(kBestPracticeV4, grid);
  EXPECT_THAT(run.commands, ElementsAre("", "cfg sip_sp edit --Index 1 --ProfName SIP1"));
}

TEST(VoipSection, InvalidProviderStartsNoCommandButArgumentsFollow) {
  Grid grid(120);
  testing::fill_rows(grid, 76, {row_e("none"), row_e("5060")});
  const VoipRun run = run_voip(kBestPracticeV4, grid);
  ASSERT_EQ(run.commands.size(), 1u);
  EXPECT_EQ(run.commands[0], " --UserAgentPort 5060");
  EXPECT_THAT(run.commands[0], Not(HasSubstr("cfg ")));
}

TEST(VoipSection, OnlyOneValidPortGivesTheOptionOnce) {
  Grid grid(120);
  testing::fill_rows(grid, 76, {row_e("SIP1"), row_e(""), row_e("0"), row_e(""), row_e("5062")});
  const VoipRun run = run_voip(kBestPracticeV4, grid);
  EXPECT_THAT(run.commands,
              ElementsAre("", "cfg sip_sp edit --Index 1 --ProfName SIP1 --ProxyServerPort 5062"));
}

}  // namespace
}  // namespace cpe::cfg_voip
