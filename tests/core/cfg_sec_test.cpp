#include "core/cfg_sections/cfg_sec.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/layouts.h"
#include "core/run_state.h"
#include "core/section_text.h"

namespace cpe::cfg_sec {
namespace {

TEST(SetFirewallLevel, LowerCasedWholeWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Medium", " --Level Medium"},
      {"HIGH", " --Level High"},
      {"low", " --Level Low"},
      {"medium ", ""},
      {"very high", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(set_firewall_level(in), out) << in;
}

TEST(SetDdosProtection, LowerCasedWholeWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TRUE", " --enableDos 1"},
      {"false", " --enableDos 0"},
      {"yes", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(set_DDOS_protection(in), out) << in;
}

TEST(SecuritySection, OneFirewallCommand) {
  struct Case {
    std::vector<std::string> cells;
    std::string command;
  };
  const std::vector<Case> cases = {
      {{"Medium", "True"}, "cfg firewall edit --Level Medium --enableDos 1"},
      {{"medium ", "maybe"}, "cfg firewall edit"},
      {{"", "false"}, "cfg firewall edit --enableDos 0"},
  };
  for (TranslatorList list : {security_functions4(), security_functions3()}) {
    for (const Case& c : cases) {
      RunState state;
      std::ostringstream console;
      ValueList values;
      for (const auto& cell : c.cells) values.emplace_back(cell);
      const std::string text =
          set_section(make_sections().at("security"), values, list, state, console);
      EXPECT_EQ(split_commands(text), (std::vector<std::string>{"", c.command}));
    }
  }
}

}  // namespace
}  // namespace cpe::cfg_sec
