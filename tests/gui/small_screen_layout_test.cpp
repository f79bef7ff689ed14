// The window's small-screen rules as numbers: when it opens maximised, when the labels go beside
// their fields, and the least a pane keeps.
#include "gui/small_screen_layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include "gui/operator_window.h"

namespace cpe {
namespace {

struct ScreenCase {
  QSize room;
  bool maximised;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.room.width() << "x" << c.room.height();
}

class OpensMaximised : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OpensMaximised, OnlyWhereTheDefaultSizeDoesNotFit) {
  const ScreenCase c = GetParam();
  EXPECT_EQ(opens_maximised(c.room, QSize(kWindowWidth, kWindowHeight)), c.maximised);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, OpensMaximised,
    ::testing::Values(ScreenCase{{1366, 768}, true},   // wide enough, too low
                      ScreenCase{{1100, 1000}, true},  // high enough, too narrow
                      ScreenCase{{800, 800}, true}, ScreenCase{{1199, 900}, true},
                      ScreenCase{{1200, 899}, true}, ScreenCase{{1200, 900}, false},
                      ScreenCase{{1920, 1080}, false}, ScreenCase{QSize(), false}));

// A column of 6 labelled fields: 16 px a row, label and field alike.
int packed(bool beside) { return beside ? (6 + 3) * 16 : (2 * 6 + 3) * 16; }

struct ColumnCase {
  int height;
  bool beside;
  int spacing;
};

void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.height << " px"; }

class LeftColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(LeftColumn, ShrinksItsSpacingThenPutsTheLabelsBesideTheFields) {
  const ColumnCase c = GetParam();
  const ColumnFit fit = left_column_fit(c.height, 6, packed);
  EXPECT_EQ(fit.labels_beside, c.beside);
  EXPECT_EQ(fit.spacing, c.spacing);
}

// Above their fields the column is 240 px packed with 14 gaps; beside them 144 px with 8 gaps.
INSTANTIATE_TEST_SUITE_P(Heights, LeftColumn,
                         ::testing::Values(ColumnCase{1000, false, 20}, ColumnCase{520, false, 20},
                                           ColumnCase{380, false, 10}, ColumnCase{296, false, 4},
                                           ColumnCase{295, true, 18}, ColumnCase{200, true, 7},
                                           ColumnCase{100, true, 4}));

TEST(PaneHeights, ShareFiveToThreeWhereThereIsRoom) {
  const PaneHeights panes = pane_heights(800, 100);
  EXPECT_EQ(panes.log, 500);
  EXPECT_EQ(panes.message, 300);
}

TEST(PaneHeights, NeitherPaneGetsLessThanItsLeast) {
  for (const int height : {400, 320, 300, 250, 100}) {
    const PaneHeights panes = pane_heights(height, 150);
    EXPECT_GE(panes.log, 150) << height;
    EXPECT_GE(panes.message, 150) << height;
    EXPECT_GE(panes.log + panes.message, height) << height;
  }
}

TEST(PaneHeights, TheLeastIsEightLinesAndTheChrome) {
  EXPECT_EQ(pane_height_for_lines(15, 0), 120);
  EXPECT_EQ(pane_height_for_lines(19, 10), 162);
}

}  // namespace
}  // namespace cpe
