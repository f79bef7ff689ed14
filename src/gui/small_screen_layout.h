// The window's rules for a screen smaller than its default size: when it opens maximised, how the
// left column packs its rows into the height there is, and how the two panes share what the
// column leaves. Plain numbers in, plain numbers out, so the rules can be checked without a
// window; OperatorWindow applies them to its widgets.
#pragma once

#include <QSize>
#include <functional>

namespace cpe {

// The panes at the default window size: the log pane above the message pane, 5 : 3.
inline constexpr int kLogPaneHeight = 500;
inline constexpr int kMessagePaneHeight = 300;
// Below the default size the left column's spacing shrinks from kRoomySpacing down to
// kTightSpacing before the labels go beside their fields; neither pane gets fewer than kPaneLines
// lines nor less than kMinimumPaneWidth.
inline constexpr int kRoomySpacing = 20;
inline constexpr int kTightSpacing = 4;
inline constexpr int kPaneLines = 8;
inline constexpr int kMinimumPaneWidth = 300;

// True when a screen whose free area is `room` cannot show the window at its default size
// (`window`): too narrow or too low, it opens maximised. An unknown room (no screen) is false.
bool opens_maximised(QSize room, QSize window);

// How the left column stands in `height`.
struct ColumnFit {
  bool labels_beside = false;  // each label left of its field instead of above it
  int spacing = kRoomySpacing;
};

// The labels above their fields with the spacing shrunk as far as needed; where even
// kTightSpacing leaves the column too tall, the labels beside their fields (the column then
// scrolls if it is still too tall). `field_rows`: the labelled fields; three more rows follow
// them. `packed_height(beside)`: the column's height with no spacing at all.
ColumnFit left_column_fit(int height, int field_rows,
                          const std::function<int(bool beside)>& packed_height);

struct PaneHeights {
  int log = 0;
  int message = 0;
};

// `height` shared 5 : 3 between the log and the message pane, neither below `least` (the height
// of kPaneLines lines: pane_height_for_lines); short of room the message pane keeps its least
// and the log pane gets the rest, but never less than `least` either.
PaneHeights pane_heights(int height, int least);

// The height of a pane that shows kPaneLines lines of `line_spacing` pixels inside `chrome`
// pixels of margins and frame.
int pane_height_for_lines(int line_spacing, int chrome);

}  // namespace cpe
