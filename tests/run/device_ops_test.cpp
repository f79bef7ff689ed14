#include "run/device_ops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/command_refusal.h"
#include "core/run_state.h"
#include "core/section_text.h"
#include "support/fake_ports.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;
using testing::Events;

class DeviceOps : public ::testing::Test {
 protected:
  Events events;
  testing::FakeDevice device{events};
  testing::FakeOperator op{events};
  testing::FakePacer pacer{events};
  std::ostringstream console;
  DeviceContext ctx{device, op, pacer, console};
};

TEST_F(DeviceOps, AnswersAreRoutedByLength) {
  struct Case {
    std::string answer;
    bool to_log;
  };
  const std::vector<Case> cases = {
      {"Operation succeeded\n", true},
      {std::string(20, 'x'), true},
      {std::string(19, 'x'), false},
      {std::string(21, 'x'), false},
      {"", false},
      {"Error: Ethernet.Interface.3 is in use, this answer is long", true},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       true},  // 20 characters in 40 bytes
      // As long as a normal answer, but the router's failure.
      {"Operation failed: x\n", false},
      {"Operation failed!!!!", false},
      {"Operation failes: x\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_normal_answer(c.answer), c.to_log) << '"' << c.answer << '"';
  }
}

TEST_F(DeviceOps, NormalAnswerGoesToTheLogThenAnEmptyLineAndAPause) {
  apply_command("cfg firewall edit --Level High", ctx);
  EXPECT_THAT(events, ElementsAre("log cfg firewall edit --Level High",
                                  "exec cfg firewall edit --Level High",
                                  "log Operation succeeded\n", "log \n", "pause 500"));
  EXPECT_EQ(op.log_pane, "cfg firewall edit --Level High\nOperation succeeded\n\n\n\n");
  EXPECT_EQ(op.message_pane, "");
  EXPECT_EQ(console.str(), "20\n");
}

TEST_F(DeviceOps, UnexpectedAnswerGoesToTheMessagePaneBehindItsCommand) {
  device.answer = [](const std::string&) { return std::string("Invalid parameter"); };
  apply_command("cfg lan edit --X 1", ctx);
  EXPECT_EQ(op.message_pane, "cfg lan edit --X 1Invalid parameter\n");
  EXPECT_EQ(op.log_pane, "cfg lan edit --X 1\n\n\n");
  EXPECT_EQ(console.str(), "17\n");

  device.answer = [](const std::string&) { return std::string(); };
  apply_command("cfg wan get", ctx);
  EXPECT_EQ(op.message_pane, "cfg lan edit --X 1Invalid parameter\ncfg wan get\n");
}

TEST_F(DeviceOps, SectionSendsEveryNonEmptyPieceInOrder) {
  apply_section(
      "cfg lan edit --Name Default --DNS_Type FromISPcfg lanadv edit --NATTEnable 0 --UPnPEnable 0",
      ctx);
  std::vector<std::string> execs;
  for (const auto& e : events) {
    if (e.rfind("exec ", 0) == 0) execs.push_back(e.substr(5));
  }
  EXPECT_THAT(execs, ElementsAre("cfg lan edit --Name Default --DNS_Type FromISP",
                                 "cfg lanadv edit --NATTEnable 0 --UPnPEnable 0"));
}

TEST_F(DeviceOps, LeadingArgumentPieceIsSentAsItsOwnCommand) {
  apply_section(" --Enable 1", ctx);
  EXPECT_THAT(events, ElementsAre("log  --Enable 1", "exec  --Enable 1",
                                  "log Operation succeeded\n", "log \n", "pause 500"));
}

TEST_F(DeviceOps, EmptySectionSendsNothing) {
  apply_section("", ctx);
  EXPECT_TRUE(events.empty());
}

TEST_F(DeviceOps, CommandsWithShellCharactersAreRefused) {
  const std::vector<std::string> unsafe = {
      "cfg lan edit --IPAddress 1.2.3.4; reboot",
      "cfg x --a $(id)",
      "cfg x --a `id`",
      "cfg x --a b | sh",
      "cfg x --a b && c",
      "cfg x --a > /etc/passwd",
      "cfg x --a <in",
      "cfg x --a \\n",
      "cfg x --a 'q'",
      "cfg x --a \"q\"",
      "cfg x --a\nreboot",
      "cfg x --a\tb",
      "cfg x --a\rb",
      "cfg x --a \x7f",
      "cfg x --a \xc2\x85",
  };
  for (const std::string& command : unsafe) {
    events.clear();
    op.message_pane.clear();
    apply_command(command, ctx);
    EXPECT_THAT(events,
                ElementsAre(std::string("msg ") + std::string(kUnsafeCharacterStart) + command))
        << command;
  }
  EXPECT_FALSE(has_unsafe_character("cfg sip_sp edit --ProfName My SIP --Index 1"));
  EXPECT_FALSE(has_unsafe_character("cfg wlan edit --SSID Caf\u00e9-5G/home_1.2,x=y#"));
}

TEST_F(DeviceOps, RefusalsNameTheirKindInOrderAndAreCounted) {
  const std::string x4090(4090, 'x');
  const std::string option = std::string("-") + kValueOptionMark + "-";
  const std::string cfg_mark = std::string("cfg") + kValueCommandMark;
  struct Case {
    std::string command;
    std::string line;  // the REFUSED line, or the log line of a command that is sent
  };
  const std::vector<Case> cases = {
      {"cfg x " + x4090, "cfg x " + x4090},  // 4,096 bytes: sent
      {"cfg x " + x4090 + "0y", too_long_start(4098) + "cfg x " + std::string(74, 'x') + "..."},
      // Too long comes first, and the marks count neither in the length nor in what is shown.
      {"cfg x " + option + x4090 + ";",
       too_long_start(4099) + "cfg x --" + std::string(72, 'x') + "..."},
      {"cfg x --a " + option + "b;c", std::string(kUnsafeCharacterStart) + "cfg x --a --b;c"},
      {"cfg x --a v " + cfg_mark + " " + option + "b",
       std::string(kUnsafeCharacterStart) + "cfg x --a v cfg --b"},
      {"cfg tr69 edit --BoundInterfaceList MGMT " + option + "URL https://x.example/cwmp",
       std::string(kOptionInsideValueStart) + "cfg tr69 edit --BoundInterfaceList MGMT --URL "
                                              "https://x.example/cwmp"},
  };
  int refused = 0;
  for (const Case& c : cases) {
    events.clear();
    apply_command(c.command, ctx);
    if (c.line.starts_with("REFUSED")) {
      ++refused;
      EXPECT_THAT(events, ElementsAre("msg " + c.line)) << c.command.substr(0, 40);
    } else {
      EXPECT_EQ(events.front(), "log " + c.line);
    }
  }
  EXPECT_EQ(ctx.problems.refused, refused);
  EXPECT_EQ(ctx.problems.total(), refused);

  // 80 characters of a multi-byte text, not 80 bytes.
  std::string letters;
  for (int i = 0; i < 2100; ++i) letters += "\xc3\xa9";
  events.clear();
  apply_command("cfg " + letters, ctx);
  std::string shown = "cfg ";
  for (int i = 0; i < 76; ++i) shown += "\xc3\xa9";
  EXPECT_THAT(events, ElementsAre(std::string("msg ") + too_long_start(4204) + shown + "..."));
}

TEST_F(DeviceOps, RefusedCommandDoesNotStopTheSection) {
  apply_section("cfg a --x 1;rebootcfg b --y 2", ctx);
  EXPECT_THAT(events, ElementsAre(std::string("msg ") + std::string(kUnsafeCharacterStart) +
                                      "cfg a --x 1;reboot",
                                  "log cfg b --y 2", "exec cfg b --y 2",
                                  "log Operation succeeded\n", "log \n", "pause 500"));
}

TEST_F(DeviceOps, SheetValueWithACommandOfItsOwnIsRefusedWhole) {
  const Translator list[] = {[](const Value& value, RunState&) { return " --a " + value.text(); }};
  RunState state;
  const std::string section =
      set_section("cfg x edit", {Value("v cfg wan delete --Name ETHWAN")}, list, state, console);
  apply_section(section, ctx);
  EXPECT_THAT(events, ElementsAre(std::string("msg ") + std::string(kUnsafeCharacterStart) +
                                  "cfg x edit --a v cfg wan delete --Name "
                                  "ETHWAN"));
}

TEST_F(DeviceOps, SaveRomdPrintsTheAnswerAndPausesOneSecond) {
  device.answer = [](const std::string&) { return std::string("saved"); };
  save_romd(ctx);
  EXPECT_THAT(events, ElementsAre("exec zycli save_default save romd", "pause 1000"));
  EXPECT_EQ(console.str(), "saved\n");
  EXPECT_EQ(op.log_pane + op.message_pane, "");
}

TEST_F(DeviceOps, UnexpectedAnswersAreCountedAsNotAccepted) {
  device.answer = [](const std::string& command) {
    return command == "cfg b " ? std::string("Operation failed: x\n") : testing::kSucceeded;
  };
  apply_section("cfg a cfg b cfg c", ctx);
  EXPECT_EQ(op.message_pane, "cfg b Operation failed: x\n\n");
  EXPECT_EQ(ctx.problems, (RunProblems{.rejected = 1}));
}

TEST_F(DeviceOps, SaveThatReportsAFailureIsNotConfirmed) {
  struct Case {
    std::string answer;
    std::string message;  // empty: none
  };
  const std::vector<Case> cases = {
      {"saved", ""},
      {"", ""},
      {"Operation failed: flash write error\n",
       "ROM-D save not confirmed: Operation failed: flash write error\n"},
      {"FLASH ERROR\r\n", "ROM-D save not confirmed: FLASH ERROR\n"},
      {"write Failed", "ROM-D save not confirmed: write Failed\n"},
  };
  int expected = 0;
  for (const Case& c : cases) {
    op.message_pane.clear();
    device.answer = [&c](const std::string&) { return c.answer; };
    save_romd(ctx);
    EXPECT_EQ(op.message_pane, c.message) << c.answer;
    if (!c.message.empty()) ++expected;
  }
  EXPECT_EQ(ctx.problems, (RunProblems{.saves_not_confirmed = expected}));
}

TEST_F(DeviceOps, NukeClearsThenRebootsWithoutWaiting) {
  nuke(ctx);
  EXPECT_THAT(events, ElementsAre("log Clearing Configuration and ROM-D", "exec sys atcd",
                                  "detached sys atcr reboot -f > /dev/null 2>&1 &"));
}

TEST_F(DeviceOps, DeviceFailurePropagates) {
  device.fail_on = "lan";
  EXPECT_THROW(apply_command("cfg lan edit", ctx), DeviceError);
}

TEST(ParseInterfaceNames, ReadsTheNameColumn) {
  const std::string table =
      "Index  Name       Enable  Type  Mode       Encap  VLAN  IPv4  IPv6  Status  \n"
      "1      ETHWAN     1       ETH   IP_Routed  IPoE   -1    1     1     Up  \n"
      "2      MGMT       1       ETH   IP_Routed  IPoE   101   1     0     Down  \n";
  EXPECT_THAT(parse_interface_names(table), ElementsAre("ETHWAN", "MGMT"));
}

TEST(ParseInterfaceNames, EdgeCases) {
  // Pieces 1, 11, 21 of a flat list, with no heading to drop.
  std::string flat;
  for (int i = 0; i < 25; ++i) flat += "p" + std::to_string(i) + "  ";
  EXPECT_THAT(parse_interface_names(flat), ElementsAre("p1", "p11", "p21"));
  EXPECT_TRUE(parse_interface_names("").empty());
  EXPECT_TRUE(parse_interface_names("no table here").empty());
  // Only the first "Name" is the heading.
  EXPECT_THAT(parse_interface_names("x  Name  a  b  c  d  e  f  g  h  i  Name"),
              ElementsAre("Name"));
}

}  // namespace
}  // namespace cpe
