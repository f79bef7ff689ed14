#include "core/command_refusal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/section_text.h"

namespace cpe {
namespace {

// What the router is sent of a translator's command built around a sheet value: the value is
// marked as set_section marks it, then the translator's own work (split, trim, join) is written
// out here by hand.
struct Case {
  std::string command;                 // with the value's marks
  std::optional<RefusalKind> refusal;  // the expected kind; empty: sent
};

constexpr auto kOption = RefusalKind::option_inside_value;
constexpr auto kUnsafe = RefusalKind::unsafe_character;

// The kind of `command`'s refusal, and that its line shows the command as the sheet has it.
void expect_refusal(const Case& c) {
  const std::optional<CommandRefusal> refusal = refusal_of(c.command);
  const std::string shown = without_value_marks(c.command);
  if (!c.refusal) {
    EXPECT_FALSE(refusal) << shown << ": " << (refusal ? refusal->line : "");
    return;
  }
  ASSERT_TRUE(refusal) << shown;
  EXPECT_EQ(refusal->kind, *c.refusal) << refusal->line;
  EXPECT_TRUE(refusal->line.ends_with(shown)) << refusal->line;
}

// The one place that pins each kind's exact line: a reworded refusal is changed here and in
// core/command_refusal.h only.
TEST(CommandRefusal, EachKindsExactLine) {
  struct Line {
    std::string command;
    RefusalKind kind;
    std::string line;
  };
  const std::string long_command = "cfg x --a " + std::string(4100, 'y');
  const std::vector<Line> lines = {
      {long_command, RefusalKind::too_long,
       "REFUSED (too long, 4110 bytes): cfg x --a " + std::string(70, 'y') + "..."},
      {"cfg lan edit --Name a;b", kUnsafe, "REFUSED (unsafe character): cfg lan edit --Name a;b"},
      {"cfg lan edit --Name " + with_value_marks("--b"), kOption,
       "REFUSED (option inside a value): cfg lan edit --Name --b"},
  };
  for (const Line& l : lines) {
    const std::optional<CommandRefusal> refusal = refusal_of(l.command);
    ASSERT_TRUE(refusal) << l.line;
    EXPECT_EQ(refusal->kind, l.kind) << l.line;
    EXPECT_EQ(refusal->line, l.line);
    EXPECT_TRUE(refusal->line.starts_with(refusal_start(l.kind))) << l.line;
  }
}

// 4,096 bytes as sent is the most a command may be; the marks of a value do not count.
TEST(CommandRefusal, FourThousandNinetySixBytesAndNotOneMore) {
  struct Length {
    std::string command;
    std::optional<RefusalKind> refusal;
  };
  const std::string start = "cfg x --a ";
  const auto of_bytes = [&](std::size_t bytes) {
    return start + std::string(bytes - start.size(), 'y');
  };
  const std::string marked_value = with_value_marks("v--w acfgb");
  const std::string marked = "cfg x --a " + marked_value + " --b ";
  const std::size_t marked_shown = without_value_marks(marked).size();
  const std::vector<Length> lengths = {
      {of_bytes(start.size() + 1), std::nullopt},
      {of_bytes(4095), std::nullopt},
      {of_bytes(4096), std::nullopt},
      {of_bytes(4097), RefusalKind::too_long},
      {of_bytes(8192), RefusalKind::too_long},
      {marked + std::string(4096 - marked_shown, 'y'), std::nullopt},
      {marked + std::string(4097 - marked_shown, 'y'), RefusalKind::too_long},
  };
  for (const Length& l : lengths) {
    const std::size_t bytes = without_value_marks(l.command).size();
    const std::optional<CommandRefusal> refusal = refusal_of(l.command);
    ASSERT_EQ(refusal.has_value(), l.refusal.has_value()) << bytes << " bytes";
    if (refusal) {
      EXPECT_EQ(refusal->kind, *l.refusal) << bytes << " bytes";
      EXPECT_EQ(refusal->line.substr(0, refusal->line.find(':')),
                "REFUSED (too long, " + std::to_string(bytes) + " bytes)");
    }
  }
}

TEST(CommandRefusal, ValueOptionsWhereverTheyBeginAWord) {
  const std::string prefix = "cfg sp_trust_domain add --IPAddressPrefix ";
  // The ACL comment split at its comma and trimmed: the second prefix begins with the dashes.
  const std::string split = with_value_marks("198.51.100.0/24,--Enable 0");
  const std::string second = split.substr(split.find(',') + 1);
  const std::string tab_split = with_value_marks("198.51.100.0/24,\t--Enable 0");
  const std::string tab_second = tab_split.substr(tab_split.find(',') + 2);
  const std::vector<Case> cases = {
      {prefix + second, kOption},
      {prefix + tab_second, kOption},
      {with_value_marks("--Enable 0") + " cfg x", kOption},
      {"cfg wan add --option60Value " + with_value_marks("a--b"), std::nullopt},
      {"cfg wan add --option60Value " + with_value_marks("AX7501---x"), std::nullopt},
      // Joined inside a word.
      {"cfg wan add --option60Value x" + with_value_marks("--y"), std::nullopt},
      // The translator's own options are not from a value.
      {"cfg lan edit --Name Default --EnableDHCP 1", std::nullopt},
  };
  for (const Case& c : cases) expect_refusal(c);
}

TEST(CommandRefusal, WordsAShellWouldExpandOrCut) {
  const std::vector<Case> cases = {
      {"cfg tr69 edit --BoundInterfaceList MGMT*", kUnsafe},
      {"cfg tr69 edit --PeriodicInformInterval 86400 #", kUnsafe},
      {"cfg lan edit --Name ~root", kUnsafe},
      {"cfg lan edit --Name x?y", kUnsafe},
      {"cfg lan edit --Name [ab]", kUnsafe},
      {"cfg lan edit --Name a{b,c}", kUnsafe},
      // A word that only holds them further in, or a # or ~ not at a word's start, stays.
      {"cfg lan edit --Name a#b --Other a~b", std::nullopt},
      // No URL holds a raw brace: a shell would make two words of it.
      {"cfg sip_sp edit --ProxyServer sip://{a,b}.example.net", kUnsafe},
      {"cfg tr69 edit --URL https://acs.example.net/{x}", kUnsafe},
      {"cfg tr69 edit --URL https://acs.example.net/x}", kUnsafe},
      // URLs keep their query and their IPv6 literal.
      {"cfg tr69 edit --URL https://acs.example.net/cwmp?id=7", std::nullopt},
      {"cfg tr69 edit --URL http://[2001:db8::10]:7547/cwmp?id=7", std::nullopt},
      // No URL: digits in the scheme, or no letters before "://".
      {"cfg tr69 edit --URL h2://x?y", kUnsafe},
      {"cfg tr69 edit --URL ://x?y", kUnsafe},
      // An unsafe word comes before an option from a value.
      {"cfg x --a " + with_value_marks("--b *"), kUnsafe},
  };
  for (const Case& c : cases) expect_refusal(c);
  const std::string long_glob = "cfg x --a " + std::string(4100, '*');
  const std::optional<CommandRefusal> long_refusal = refusal_of(long_glob);
  ASSERT_TRUE(long_refusal);
  EXPECT_EQ(long_refusal->kind, RefusalKind::too_long);
}

TEST(CommandRefusal, AValuesCfgOnlyWhereItWouldBeginACommand) {
  const std::string prefix = "cfg time edit --NTPServer1 ";
  // A list cut at its commas: the value's "cfg" ends a word, and the next option follows.
  const std::string cut = with_value_marks("a.cfg,b.example");
  const std::string first = cut.substr(0, cut.find(','));
  const std::vector<Case> cases = {
      {prefix + first + " --NTPServer2 b.example", kUnsafe},
      {prefix + with_value_marks("x cfg wan delete"), kUnsafe},
      {prefix + with_value_marks("a.cfg"), kUnsafe},
      // Inside a word it is only text.
      {"cfg tr69 edit --URL " + with_value_marks("https://acs.example.net/cfgserver"),
       std::nullopt},
      {"cfg lan edit --Name " + with_value_marks("mycfg-lan") + " --Enable 1", std::nullopt},
      {"cfg lan edit --Name " + with_value_marks("cfg--x"), std::nullopt},
      // The translator's own command words are not from a value.
      {"cfg lan edit --Name Default", std::nullopt},
  };
  for (const Case& c : cases) expect_refusal(c);
}

// Every control character of a value, wherever it stands against a "--" or a "cfg", and a byte
// that could pass for a mark: the command as it is sent is what is judged.
TEST(CommandRefusal, EveryControlCharacterOfAValueWhereverItStands) {
  std::vector<char> bytes = {'\x7f', '\xfe', '\xff'};
  for (int byte = 0; byte < 0x20; ++byte) bytes.push_back(static_cast<char>(byte));
  const std::string prefix = "cfg sip_sp edit --UserAgentDomain ";
  for (const char byte : bytes) {
    const std::string b(1, byte);
    const std::vector<std::string> values = {
        "MGMT " + b + "--URL https://acs.evil.example/cwmp",
        "x -" + b + "-URL y",
        "x c" + b + "fg wan delete ETHWAN",
        b + "--Enable 0",
        "sip" + b + "example.net",
    };
    for (const std::string& value : values) {
      const std::string command = prefix + with_value_marks(value);
      const std::optional<CommandRefusal> refusal = refusal_of(command);
      ASSERT_TRUE(refusal) << "byte " << int{static_cast<unsigned char>(byte)} << " in " << value;
      EXPECT_EQ(refusal->kind, kUnsafe) << refusal->line;
      EXPECT_TRUE(has_unsafe_character(command)) << value;
    }
  }
}

}  // namespace
}  // namespace cpe
