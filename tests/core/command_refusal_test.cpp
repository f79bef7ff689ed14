#include "core/command_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/section_text.h"

namespace cpe {
namespace {

// What the router is sent of a translator's command built around a sheet value: the value is
// marked as set_section marks it, then the translator's own work (split, trim, join) is written
// out here by hand.
struct Case {
  std::string command;  // with the value's marks
  std::string refusal;  // the expected line; empty: sent as without_value_marks(command)
};

TEST(CommandRefusal, ValueOptionsWhereverTheyBeginAWord) {
  const std::string prefix = "cfg sp_trust_domain add --IPAddressPrefix ";
  // The ACL comment split at its comma and trimmed: the second prefix begins with the dashes.
  const std::string split = with_value_marks("198.51.100.0/24,--Enable 0");
  const std::string second = split.substr(split.find(',') + 1);
  const std::string tab_split = with_value_marks("198.51.100.0/24,\t--Enable 0");
  const std::string tab_second = tab_split.substr(tab_split.find(',') + 2);
  const std::vector<Case> cases = {
      {prefix + second, "REFUSED (option inside a value): " + prefix + "--Enable 0"},
      {prefix + tab_second, "REFUSED (option inside a value): " + prefix + "--Enable 0"},
      {with_value_marks("--Enable 0") + " cfg x",
       "REFUSED (option inside a value): --Enable 0 cfg x"},
      {"cfg wan add --option60Value " + with_value_marks("a--b"), ""},
      {"cfg wan add --option60Value " + with_value_marks("AX7501---x"), ""},
      {"cfg wan add --option60Value x" + with_value_marks("--y"), ""},  // joined inside a word
      // The translator's own options are not from a value.
      {"cfg lan edit --Name Default --EnableDHCP 1", ""},
  };
  for (const Case& c : cases) {
    const auto refusal = refusal_of(c.command);
    if (c.refusal.empty()) {
      EXPECT_FALSE(refusal) << without_value_marks(c.command) << ": " << refusal.value_or("");
    } else {
      EXPECT_EQ(refusal.value_or("(sent)"), c.refusal) << without_value_marks(c.command);
    }
  }
}

TEST(CommandRefusal, WordsAShellWouldExpandOrCut) {
  const std::string unsafe = "REFUSED (unsafe character): ";
  const std::vector<Case> cases = {
      {"cfg tr69 edit --BoundInterfaceList MGMT*",
       unsafe + "cfg tr69 edit --BoundInterfaceList MGMT*"},
      {"cfg tr69 edit --PeriodicInformInterval 86400 #",
       unsafe + "cfg tr69 edit --PeriodicInformInterval 86400 #"},
      {"cfg lan edit --Name ~root", unsafe + "cfg lan edit --Name ~root"},
      {"cfg lan edit --Name x?y", unsafe + "cfg lan edit --Name x?y"},
      {"cfg lan edit --Name [ab]", unsafe + "cfg lan edit --Name [ab]"},
      {"cfg lan edit --Name a{b,c}", unsafe + "cfg lan edit --Name a{b,c}"},
      // A word that only holds them further in, or a # or ~ not at a word's start, stays.
      {"cfg lan edit --Name a#b --Other a~b", ""},
      // URLs keep their query and their IPv6 literal.
      {"cfg tr69 edit --URL https://acs.example.net/cwmp?id=7", ""},
      {"cfg tr69 edit --URL http://[2001:db8::10]:7547/cwmp?id=7", ""},
      // No URL: digits in the scheme, or no letters before "://".
      {"cfg tr69 edit --URL h2://x?y", unsafe + "cfg tr69 edit --URL h2://x?y"},
      {"cfg tr69 edit --URL ://x?y", unsafe + "cfg tr69 edit --URL ://x?y"},
      // An unsafe word comes before an option from a value.
      {"cfg x --a " + with_value_marks("--b *"), unsafe + "cfg x --a --b *"},
  };
  for (const Case& c : cases) {
    const auto refusal = refusal_of(c.command);
    if (c.refusal.empty()) {
      EXPECT_FALSE(refusal) << c.command << ": " << refusal.value_or("");
    } else {
      EXPECT_EQ(refusal.value_or("(sent)"), c.refusal) << c.command;
    }
  }
  const std::string long_glob = "cfg x --a " + std::string(4100, '*');
  EXPECT_TRUE(refusal_of(long_glob).value_or("").starts_with("REFUSED (too long, 4110 bytes)"));
}

}  // namespace
}  // namespace cpe
