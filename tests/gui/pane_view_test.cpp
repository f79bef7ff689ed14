// The panes over a long day and under a flooding router: each text cut to what a pane shows, at
// most kPaneLineBound lines with the oldest runs' going first, the "New lines below" hint of a
// view scrolled up, lines wrapped at blanks only and copied as sent.
#include "gui/pane_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <string>

#include "gui/pane_cut.h"
#include "gui/pane_wrapping.h"

namespace cpe {
namespace {

std::string lines_of(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

constexpr const char* kMoreBytesEnd = " more bytes; the transcript keeps the first 64 KiB]";

TEST(PaneCut, CutsAtTwentyLinesOrFourKibWhicheverComesFirst) {
  const std::string twenty = lines_of(20, "line");
  const std::string long_line(5000, 'a');
  // "é" is two bytes: a cut must not split it.
  std::string accents;
  while (accents.size() < 4095) accents += "a";
  accents += "\xc3\xa9\xc3\xa9";
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"short", "cfg wan edit\nOperation failed\n", "cfg wan edit\nOperation failed\n"},
      {"twenty lines stay whole", twenty, twenty},
      {"twenty lines without the last line break", twenty.substr(0, twenty.size() - 1),
       twenty.substr(0, twenty.size() - 1)},
      {"twenty-one lines", twenty + "21st\n",
       twenty.substr(0, twenty.size() - 1) + "\n[6" + kMoreBytesEnd},
      {"one line of 5000 bytes", long_line, std::string(4096, 'a') + "\n[904" + kMoreBytesEnd},
      {"4 KiB come before the 20th line", lines_of(100, std::string(399, 'b')),
       // 10 lines of 400 bytes are 4000: the 11th is cut after 96 of its bytes.
       lines_of(10, std::string(399, 'b')) + std::string(96, 'b') + "\n[35904" + kMoreBytesEnd},
      {"20 lines come before 4 KiB", lines_of(100, std::string(99, 'b')),
       lines_of(19, std::string(99, 'b')) + std::string(99, 'b') + "\n[8001" + kMoreBytesEnd},
      {"a two-byte character at the edge", accents,
       std::string(4095, 'a') + "\n[4" + kMoreBytesEnd},
      {"exactly 4 KiB", std::string(4096, 'c'), std::string(4096, 'c')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cut_for_pane(c.text), c.shown);
  }
}

TEST(PaneCut, AFloodOfNineHundredThousandBytesShowsTwentyLines) {
  std::string flood;
  while (flood.size() < 900000) flood += std::string(77, 'z') + "\n";
  const std::string shown = cut_for_pane("cfg lanadv edit --UPnPEnable 1" + flood);
  std::size_t lines = 0;
  for (const char c : shown) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 20u);  // 20 lines, the last of them the note
  EXPECT_TRUE(shown.starts_with("cfg lanadv edit --UPnPEnable 1zzz"));
  EXPECT_TRUE(shown.ends_with(kMoreBytesEnd)) << shown.substr(shown.size() - 80);
}

TEST(PaneWrapping, JoinersOnlyWhereTheToolkitWouldBreakInsideAWord) {
  const struct {
    QString text;
    QString joined;
  } cases[] = {
      {"--IGMP 0", QString("-\u2060-\u2060IGMP 0")},
      {"a-b c/d", QString("a\u2060-\u2060b c\u2060/\u2060d")},
      {"word 42 x", "word 42 x"},
      {"- -", "- -"},
      {"", ""},
      // An emoji is one character in two halves: nothing goes between them.
      {QString("-") + QString::fromUtf8("\xf0\x9f\x98\x80"),
       QString("-\u2060") + QString::fromUtf8("\xf0\x9f\x98\x80")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(with_word_joiners(c.text), c.joined);
    EXPECT_EQ(without_word_joiners(with_word_joiners(c.text)), c.text);
  }
}

class Pane : public ::testing::Test {
 protected:
  Pane() : pane("log_window", Qt::green, Qt::black, "placeholder") {
    pane.resize(400, 200);
    pane.show();
  }
  // The pane's lines as it holds them, without the joiners.
  QStringList lines() const { return pane.text_as_sent().split('\n'); }
  PaneView pane;
};

TEST_F(Pane, KeepsTwentyThousandLinesAndTheOldestRunsGoFirst) {
  // Three runs of 8,000 lines: the first goes, the other two stay whole.
  for (int run = 1; run <= 3; ++run) {
    pane.append_run_heading(QString("--- Run %1 ---").arg(run));
    for (int i = 1; i < 8000; ++i) pane.append_line(QString("run %1 line %2").arg(run).arg(i));
  }
  EXPECT_LE(pane.line_count(), kPaneLineBound);
  QStringList held = lines();
  EXPECT_EQ(held.at(0), kEarlierRunsLine);
  EXPECT_EQ(held.at(1), "--- Run 2 ---");
  EXPECT_EQ(held.at(2), "run 2 line 1");
  EXPECT_EQ(held.at(held.size() - 2), "run 3 line 7999");
  EXPECT_EQ(pane.line_count(), 1 + 2 * 8000);

  // One run alone longer than the bound loses its oldest lines; the note stays first.
  pane.append_run_heading("--- Run 4 ---");
  for (int i = 1; i <= 25000; ++i) pane.append_line(QString("run 4 line %1").arg(i));
  EXPECT_LE(pane.line_count(), kPaneLineBound);
  held = lines();
  EXPECT_EQ(held.at(0), kEarlierRunsLine);
  EXPECT_EQ(held.count(kEarlierRunsLine), 1);
  EXPECT_EQ(held.at(held.size() - 2), "run 4 line 25000");
  EXPECT_FALSE(held.contains("--- Run 3 ---"));
}

TEST_F(Pane, AViewScrolledUpSaysNewLinesBelowUntilItIsAtTheEnd) {
  for (int i = 0; i < 200; ++i) pane.append_line(QString("line %1").arg(i));
  QScrollBar* bar = pane.verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum()) << "a view at its end follows";
  EXPECT_FALSE(pane.new_lines_hint_shown());

  bar->setValue(10);
  pane.append_line("new");
  EXPECT_EQ(bar->value(), 10) << "the operator keeps the place";
  EXPECT_TRUE(pane.new_lines_hint_shown());
  auto* hint = pane.findChild<QLabel*>("log_window_new_lines");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), kNewLinesBelow);
  // At the pane's bottom edge, inside it.
  EXPECT_GT(hint->geometry().bottom(), pane.height() / 2);
  EXPECT_LE(hint->geometry().bottom(), pane.height());

  bar->setValue(bar->maximum());
  EXPECT_FALSE(pane.new_lines_hint_shown());

  // A run's heading brings a view scrolled up to the end.
  bar->setValue(0);
  pane.append_line("more");
  EXPECT_TRUE(pane.new_lines_hint_shown());
  pane.append_run_heading("--- Run 2 ---");
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_FALSE(pane.new_lines_hint_shown());
}

TEST_F(Pane, LinesWrapAtBlanksOnlyAndCopyAsSent) {
  pane.resize(260, 400);
  const QString command =
      "cfg igmp edit --IGMP 0 --Account 1 --Version 3 --Interface ETHWAN,IPTV,VOIP --Proxy-Mode "
      "0 --Fast-Leave 1 --Query-Interval 125 --Robustness 2";
  pane.append_line(command);
  QCoreApplication::processEvents();
  const QTextBlock block = pane.document()->firstBlock();
  const QTextLayout* layout = block.layout();
  ASSERT_GT(layout->lineCount(), 2) << "the line wraps";
  const QString shown = block.text();
  for (int i = 0; i + 1 < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    const QString end = without_word_joiners(shown.mid(line.textStart(), line.textLength()));
    SCOPED_TRACE(end.toStdString());
    // Each visual line but the last ends with the blank the wrap took.
    EXPECT_TRUE(end.endsWith(' '));
  }

  pane.selectAll();
  pane.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), command + "\n");
  EXPECT_EQ(pane.text_as_sent(), command + "\n");
}

TEST_F(Pane, AJoinerTheRunSentIsShownEscapedAndCopiedSo) {
  pane.append_line(QString("a\u2060b"));
  EXPECT_EQ(pane.text_as_sent(), "a\\u2060b\n");
}

}  // namespace
}  // namespace cpe
