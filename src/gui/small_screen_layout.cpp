#include "gui/small_screen_layout.h"

#include <algorithm>

namespace cpe {

bool opens_maximised(QSize room, QSize window) {
  return room.isValid() && (room.width() < window.width() || room.height() < window.height());
}

ColumnFit left_column_fit(int height, int field_rows,
                          const std::function<int(bool beside)>& packed_height) {
  const auto fitting_spacing = [&](bool beside) {
    const int rows = beside ? field_rows + 3 : 2 * field_rows + 3;
    return std::clamp((height - packed_height(beside)) / (rows - 1), 0, kRoomySpacing);
  };
  ColumnFit fit;
  fit.spacing = fitting_spacing(false);
  if (fit.spacing < kTightSpacing) {
    fit.labels_beside = true;
    fit.spacing = std::max(kTightSpacing, fitting_spacing(true));
  }
  return fit;
}

PaneHeights pane_heights(int height, int least) {
  PaneHeights panes;
  panes.log = height * kLogPaneHeight / (kLogPaneHeight + kMessagePaneHeight);
  panes.message = height - panes.log;
  if (panes.message < least) {
    panes.message = least;
    panes.log = std::max(least, height - panes.message);
  }
  return panes;
}

int pane_height_for_lines(int line_spacing, int chrome) {
  return kPaneLines * line_spacing + chrome;
}

}  // namespace cpe
