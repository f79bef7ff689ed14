#include "cli/terminal_operator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cpe {
namespace {

TEST(TerminalOperator, LivePrintsMarkedMessageLinesAndKeepsPaneTexts) {
  std::ostringstream out;
  TerminalOperator op(out, TerminalStyle{}, false, "");
  op.insert_message(Pane::log, "cfg firewall edit");
  op.insert_message(Pane::message, "HTTP ERROR: x \nsecond");
  op.insert_message(Pane::log, "Operation succeeded\n");
  op.insert_message(Pane::log, "\n");
  EXPECT_EQ(out.str(), "cfg firewall edit\n! HTTP ERROR: x \n! second\nOperation succeeded\n\n");
  EXPECT_EQ(op.log_pane(), "cfg firewall edit\nOperation succeeded\n\n\n\n");
  EXPECT_EQ(op.message_pane(), "HTTP ERROR: x \nsecond\n");
}

TEST(TerminalOperator, RouterTextCannotDriveTheTerminalButThePanesStayExact) {
  std::ostringstream out;
  TerminalOperator op(out, TerminalStyle{.live = true, .colour = true}, false, "");
  const std::string answer =
      "cfg x\x1b[2J\x1b]0;title\x07\x1b]52;c;aGk=\x1b\\\xc2\x9b"
      "1m\n";
  op.insert_message(Pane::message, answer);
  EXPECT_EQ(out.str(),
            "\x1b[38;5;208m! cfg x\\x1b[2J\\x1b]0;title\\x07\\x1b]52;c;aGk=\\x1b\\\\u009b1m"
            "\x1b[0m\n");
  EXPECT_EQ(op.message_pane(), answer + "\n");
}

TEST(TerminalOperator, QuietKeepsTheTextsOnly) {
  std::ostringstream out;
  TerminalOperator op(out, TerminalStyle{.live = false}, true, "out.json");
  op.insert_message(Pane::message, "m");
  op.progress(1, 13, "Broadband WAN");
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(op.is_checked_usergroup());
  EXPECT_EQ(op.get_save_path(), "out.json");
}

TEST(TerminalOperator, ColourAndProgress) {
  std::ostringstream out;
  TerminalOperator op(out, TerminalStyle{.live = true, .colour = true, .progress = true}, false,
                      "");
  op.progress(3, 13, "IPTV");
  op.insert_message(Pane::log, "a");
  op.insert_message(Pane::message, "b");
  EXPECT_EQ(out.str(), "[3/13] IPTV\n\x1b[32ma\x1b[0m\n\x1b[38;5;208m! b\x1b[0m\n");
}

}  // namespace
}  // namespace cpe
