#include "gui/pane_view.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

#include "core/display_text.h"
#include "gui/pane_cut.h"
#include "gui/pane_wrapping.h"

namespace cpe {
namespace {

// A pane beyond its bound loses this many lines more than it must, so a long run does not trim
// on every new line.
constexpr int kTrimSlack = 1000;

// The frame is there in both states, so the text does not move when the focus comes; with the
// focus it is white, as the Run button's.
QString pane_style(const char* name) {
  // Only the frame: the colours come from the palette, whose placeholder colour the style sheet
  // would otherwise replace by a faded text colour.
  return QString(
             "QPlainTextEdit#%1 { border: 2px solid #5a5e66; }"
             "QPlainTextEdit#%1:focus { border: 2px solid white; }")
      .arg(name);
}

// The hint stands out from the pane's lines: white on the accent colour.
constexpr const char* kHintStyle =
    "QLabel { color: white; background-color: #1f6ab8; border-radius: 3px; padding: 2px 8px; }";

}  // namespace

PaneView::PaneView(const char* name, const QColor& colour, const QColor& base,
                   const QString& placeholder) {
  setObjectName(name);
  setPlaceholderText(placeholder);
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A long line wraps at the pane's width: nothing is cut at the right.
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::Base, base);
  setPalette(palette);
  setStyleSheet(pane_style(name));
  // Tab reaches the pane (Page Up and Down scroll it there); a click does too.
  setFocusPolicy(Qt::StrongFocus);

  hint_ = new QLabel(kNewLinesBelow, this);
  hint_->setObjectName(QString(name) + "_new_lines");
  hint_->setStyleSheet(kHintStyle);
  hint_->hide();
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this] { update_hint(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this] { update_hint(); });
}

void PaneView::append_line(const QString& text) {
  // The view follows new lines only while it is at the bottom: an operator who scrolled up to
  // read keeps the place.
  QScrollBar* bar = verticalScrollBar();
  const bool following = bar->value() == bar->maximum();
  // A cell's U+202E or U+200B must not make a line read as something else, and a joiner the run
  // sent must not be taken for one of the view's own.
  QString shown =
      QString::fromStdString(escaped_format_characters(cut_for_pane(text.toStdString())));
  shown.replace(QChar(kWordJoiner), QStringLiteral("\\u2060"));
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(with_word_joiners(shown) + '\n');
  keep_within_bound();
  if (following) {
    bar->setValue(bar->maximum());
  } else {
    hint_->show();
    place_hint();
  }
  viewport()->repaint();
}

void PaneView::append_run_heading(const QString& heading) {
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->maximum());
  headings_.push_back(line_count());
  append_line(heading);
}

QString PaneView::text_as_sent() const { return without_word_joiners(toPlainText()); }

int PaneView::line_count() const { return std::max(0, document()->blockCount() - 1); }

bool PaneView::new_lines_hint_shown() const { return !hint_->isHidden(); }

QMimeData* PaneView::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(without_word_joiners(textCursor().selection().toPlainText()));
  return data;
}

void PaneView::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  place_hint();
}

void PaneView::keep_within_bound() {
  while (line_count() > kPaneLineBound) {
    // Whole runs first, the oldest first; a single run that long loses its oldest lines.
    const bool older_run = headings_.size() >= 2;
    const int removed = older_run ? headings_[1] : line_count() + 1 - (kPaneLineBound - kTrimSlack);
    QTextCursor top(document());
    top.movePosition(QTextCursor::Start);
    top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, removed);
    top.removeSelectedText();
    top.movePosition(QTextCursor::Start);
    top.insertText(QString(kEarlierRunsLine) + '\n');
    std::vector<int> kept;
    for (const int line : headings_) {
      if (line >= removed) kept.push_back(line - removed + 1);
    }
    headings_ = std::move(kept);
  }
}

void PaneView::place_hint() {
  hint_->adjustSize();
  const QRect view = viewport()->geometry();
  hint_->move(view.center().x() - hint_->width() / 2, view.bottom() - hint_->height() - 4);
  hint_->raise();
}

void PaneView::update_hint() {
  const QScrollBar* bar = verticalScrollBar();
  if (bar->value() == bar->maximum()) hint_->hide();
}

}  // namespace cpe
