// How the router's command line cuts a command into object, verb, positional text and
// parameters: values run until the next " --" and lose the blanks around them.
#include "emulator/command_line.h"

#include <gtest/gtest.h>

namespace cpe::router {
namespace {

using Args = std::vector<std::pair<std::string, std::string>>;

TEST(CfgCommandLine, ValuesRunUntilTheNextParameter) {
  const CfgCommand c =
      parse_cfg_command("cfg sip_sp edit --Index 1 --ProfName My SIP  --UserAgentDomain a-b--c ");
  EXPECT_EQ(c.object, "sip_sp");
  EXPECT_EQ(c.verb, "edit");
  EXPECT_EQ(c.positional, "");
  EXPECT_EQ(c.args, (Args{{"Index", "1"}, {"ProfName", "My SIP"}, {"UserAgentDomain", "a-b--c"}}));
}

TEST(CfgCommandLine, KeepsRepeatsEmptyValuesAndPositionalText) {
  EXPECT_EQ(parse_cfg_command("cfg wan add --Name X --Mode IP_Routed  --Mode IP_Bridged").args,
            (Args{{"Name", "X"}, {"Mode", "IP_Routed"}, {"Mode", "IP_Bridged"}}));
  EXPECT_EQ(parse_cfg_command("cfg sp_trust_domain add --IPAddressPrefix ").args,
            (Args{{"IPAddressPrefix", ""}}));
  EXPECT_EQ(parse_cfg_command("cfg x y --A  --B 2").args, (Args{{"A", ""}, {"B", "2"}}));
  const CfgCommand d = parse_cfg_command("cfg wan delete ETHWAN --NatEnable 0");
  EXPECT_EQ(d.positional, "ETHWAN");
  EXPECT_EQ(d.args, (Args{{"NatEnable", "0"}}));
  EXPECT_EQ(parse_cfg_command("cfg wan delete ETHWAN").positional, "ETHWAN");
  EXPECT_EQ(parse_cfg_command("cfg firewall edit").args, Args{});
  EXPECT_EQ(parse_cfg_command("cfg wan add  --Name X").args, (Args{{"Name", "X"}}));
}

TEST(CfgCommandLine, RefusesMissingPieces) {
  EXPECT_THROW(parse_cfg_command("cfg"), CommandRejected);
  EXPECT_THROW(parse_cfg_command("cfg "), CommandRejected);
  EXPECT_THROW(parse_cfg_command("cfg wan"), CommandRejected);
  EXPECT_THROW(parse_cfg_command("cfg wan "), CommandRejected);
  EXPECT_THROW(parse_cfg_command("cfg wan edit --"), CommandRejected);
  EXPECT_THROW(parse_cfg_command("cfg wan edit --Name X -- Y"), CommandRejected);
}

TEST(CfgCommandLine, TrimsOnlyBlanks) {
  EXPECT_EQ(trim_blanks("  a b  "), "a b");
  EXPECT_EQ(trim_blanks("   "), "");
  EXPECT_EQ(trim_blanks("\ta\t"), "\ta\t");
}

}  // namespace
}  // namespace cpe::router
