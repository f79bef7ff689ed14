// One of the window's two panes: a read-only view of a run's lines that stays readable over a long
// day and under a flooding router. Each text is cut to what a pane shows (gui/pane_cut.h), lines
// wrap only at blanks (gui/pane_wrapping.h), at most kPaneLineBound lines are kept (the oldest
// runs' go first), and a view scrolled up says when new lines arrived below it. With the keyboard
// focus it draws a frame; Page Up and Page Down scroll it, Ctrl+C copies the text as sent.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <vector>

class QLabel;
class QMimeData;

namespace cpe {

inline constexpr int kPaneLineBound = 20000;
inline constexpr const char* kEarlierRunsLine = "[earlier runs' lines are in their transcripts]";
inline constexpr const char* kNewLinesBelow = "New lines below";

class PaneView : public QPlainTextEdit {
  Q_OBJECT

 public:
  PaneView(const char* name, const QColor& colour, const QColor& base, const QString& placeholder);

  // Appends `text` (cut, its format characters escaped) and a line break, and paints it before
  // returning. A view at its bottom follows; one scrolled up keeps its place and shows the hint.
  void append_line(const QString& text);
  // A run's heading: the view goes to its end first, so the new run is in view.
  void append_run_heading(const QString& heading);
  // The text as the run sent it: without the word joiners the view puts in for wrapping.
  QString text_as_sent() const;
  // The lines the view holds (the empty one after the last line break is none).
  int line_count() const;
  // "New lines below" is shown.
  bool new_lines_hint_shown() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Takes the oldest runs' lines (then the oldest lines) out while more than kPaneLineBound are
  // held, and says so on the first line.
  void keep_within_bound();
  void place_hint();
  void update_hint();

  QLabel* hint_ = nullptr;
  // The line number of each run heading the view holds, oldest first.
  std::vector<int> headings_;
};

}  // namespace cpe
