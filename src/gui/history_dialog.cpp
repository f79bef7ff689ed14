#include "gui/history_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "history/history_error.h"
#include "history/history_query.h"
#include "history/history_store.h"
#include "history/run_dump_diff.h"

namespace cpe {
namespace {

using Row = std::array<QString, kRunColumnCount>;

constexpr std::array<const char*, kRunColumnCount> kHeadings = {
    "Time (UTC)", "Router", "Device", "Practice", "Sheet", "Outcome", "Router state", "RUN-ID"};
constexpr std::size_t kRunIdColumn = kRunColumnCount - 1;
// Where the list is too narrow for every column at its widest text (a small screen, a sheet given
// by its long address), these give up width in this order, each down to its least, their text
// cut where it says least (whole in the tool tip): the sheet in the middle; the RUN-ID at its
// start, whose date and time the first column shows; then the outcome, router, device and
// practice. The time and the router state are never cut.
struct Shrinkable {
  int column;
  int least;
  Qt::TextElideMode cut;
};
constexpr std::array<Shrinkable, 6> kShrinkOrder = {{{4, 120, Qt::ElideMiddle},
                                                     {7, 150, Qt::ElideLeft},
                                                     {5, 100, Qt::ElideRight},
                                                     {1, 100, Qt::ElideMiddle},
                                                     {2, 90, Qt::ElideMiddle},
                                                     {3, 90, Qt::ElideMiddle}}};

// Cuts each column's text as kShrinkOrder says.
class CuttingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    for (const Shrinkable& s : kShrinkOrder) {
      if (s.column == index.column()) option->textElideMode = s.cut;
    }
  }
};

// The dialog's size where the screen has room; on a smaller screen it takes what there is.
constexpr int kDialogWidth = 1320;
constexpr int kDialogHeight = 720;
constexpr int kScreenMargin = 40;

// The runs as rows of text, read only.
class RunListModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void set_rows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(kRunColumnCount);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return rows_.at(static_cast<std::size_t>(index.row()))
        .at(static_cast<std::size_t>(index.column()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(kRunColumnCount)) {
      return {};
    }
    return QString(kHeadings.at(static_cast<std::size_t>(section)));
  }

 private:
  std::vector<Row> rows_;
};

QString path_text(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

QString runs_text(std::size_t count) {
  return count == 1 ? QString("1 run") : QString::number(count) + " runs";
}

// The list of runs, newest first, and what to say above it.
struct Listing {
  std::vector<Row> rows;
  QString status;
};

Listing read_listing(const std::filesystem::path& history_dir) {
  Listing listing;
  SelectedRuns selected;
  try {
    const std::optional<HistoryStore> store = HistoryStore::open_existing(history_dir);
    if (!store) {
      listing.status = "The history " + path_text(history_dir) + " holds no runs yet";
      return listing;
    }
    // No filter: the lookup of router names is never asked.
    selected = select_runs(store->runs(), {}, {});
  } catch (const std::exception& e) {
    // HistoryError for a folder that is no history or a damaged one; anything else libgit2 or
    // the memory gives: the window stays, the dialog says why.
    listing.status = "The history " + path_text(history_dir) +
                     " cannot be read: " + QString::fromStdString(e.what());
    return listing;
  }
  listing.rows.reserve(selected.runs.size());
  for (const auto& run : selected.runs) {
    Row row;
    const auto cells = run_columns(run);
    std::transform(cells.begin(), cells.end(), row.begin(),
                   [](const std::string& cell) { return QString::fromStdString(cell); });
    listing.rows.push_back(std::move(row));
  }
  listing.status = listing.rows.empty()
                       ? "The history " + path_text(history_dir) + " holds no runs yet"
                       : runs_text(listing.rows.size()) + " in the history " +
                             path_text(history_dir) + ", newest first";
  if (!selected.unreadable.empty()) {
    listing.status += "\n" + QString::number(selected.unreadable.size()) +
                      " left out, their record unreadable: " +
                      QString::fromStdString(selected.unreadable.front());
    if (selected.unreadable.size() > 1) listing.status += " and others";
  }
  return listing;
}

// A long difference goes into the pane a piece at a time, between which the window serves its
// events: 400,000 lines at once would hold it up for more than a second.
constexpr int kLinesPerPiece = 5000;

QStringList in_pieces(const std::string& text) {
  QStringList pieces;
  std::size_t begin = 0;
  int lines = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    if (++lines < kLinesPerPiece) continue;
    pieces << QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(at + 1 - begin));
    begin = at + 1;
    lines = 0;
  }
  pieces << QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(text.size() - begin));
  return pieces;
}

// The pane's text for run `run_id` in pieces, worked out on the worker; nullopt once a stop is
// asked for.
std::optional<QStringList> diff_text(const std::filesystem::path& history_dir,
                                     const std::string& run_id, const DiffIgnore& ignore,
                                     const std::stop_token& stop) {
  try {
    const std::optional<HistoryStore> store = HistoryStore::open_existing(history_dir);
    std::optional<StoredRunFolder> run = store ? store->find_run(run_id) : std::nullopt;
    if (!run) {
      return QStringList{"The history " + path_text(history_dir) + " holds no run " +
                         QString::fromStdString(run_id)};
    }
    const std::optional<RunDumpDiff> diff = run_dump_diff(std::move(*run), run_id, ignore, stop);
    if (!diff || stop.stop_requested()) return std::nullopt;
    return in_pieces(diff->text);
  } catch (const std::exception& e) {
    // Nothing may leave the worker: a damaged history, a RUN-ID the list got from a damaged
    // record, memory.
    return QStringList{"The history " + path_text(history_dir) +
                       " cannot be read: " + QString::fromStdString(e.what())};
  }
}

// Takes the busy cursor off again however reading ends.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

HistoryDialog::HistoryDialog(std::filesystem::path history_dir,
                             const std::vector<std::string>& diff_ignore, QWidget* parent)
    : QDialog(parent), history_dir_(std::move(history_dir)) {
  setObjectName("history_dialog");
  setWindowTitle(kHistoryTitle);
  try {
    ignore_ = DiffIgnore(diff_ignore);
  } catch (const DiffPatternError& e) {
    ignore_problem_ = QString("Cannot compare: setting \"diff_ignore\": ") + e.what();
  }

  status_ = new QLabel;
  status_->setObjectName("history_status");
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  runs_ = new QTreeView;
  runs_->setObjectName("history_runs");
  runs_->setModel(new RunListModel(runs_));
  runs_->setRootIsDecorated(false);
  runs_->setItemsExpandable(false);
  runs_->setUniformRowHeights(true);
  runs_->setAlternatingRowColors(true);
  runs_->setSelectionBehavior(QAbstractItemView::SelectRows);
  runs_->setSelectionMode(QAbstractItemView::SingleSelection);
  runs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  runs_->setAllColumnsShowFocus(true);
  runs_->setItemDelegate(new CuttingDelegate(runs_));
  runs_->header()->setStretchLastSection(false);
  runs_->header()->setSectionsMovable(false);
  runs_->viewport()->installEventFilter(this);

  diff_pane_ = new QPlainTextEdit;
  diff_pane_->setObjectName("history_diff");
  diff_pane_->setReadOnly(true);
  diff_pane_->setUndoRedoEnabled(false);
  diff_pane_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // One difference a line, as the command line prints them; a long value scrolls sideways.
  diff_pane_->setLineWrapMode(QPlainTextEdit::NoWrap);

  diff_heading_ = new QLabel;
  diff_heading_->setObjectName("history_diff_heading");
  diff_heading_->setTextFormat(Qt::PlainText);
  diff_heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* below = new QWidget;
  auto* below_layout = new QVBoxLayout(below);
  below_layout->setContentsMargins(0, 0, 0, 0);
  below_layout->addWidget(diff_heading_);
  below_layout->addWidget(diff_pane_, 1);

  auto* split = new QSplitter(Qt::Vertical);
  split->setObjectName("history_split");
  split->setChildrenCollapsible(false);
  split->addWidget(runs_);
  split->addWidget(below);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // Return on the list chooses a run; it must not close the dialog.
  for (QAbstractButton* button : buttons->buttons()) {
    if (auto* push = qobject_cast<QPushButton*>(button)) {
      push->setAutoDefault(false);
      push->setDefault(false);
    }
  }
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(split, 1);
  layout->addWidget(buttons);

  connect(runs_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { show_diff_of(current); });
  connect(runs_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { show_diff_of(index); });

  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  QSize size(kDialogWidth, kDialogHeight);
  if (screen != nullptr) {
    const QSize room = screen->availableGeometry().size();
    size = size.boundedTo(room - QSize(kScreenMargin, kScreenMargin));
  }
  resize(size);
  reload();
}

HistoryDialog::~HistoryDialog() { stop_worker(); }

void HistoryDialog::stop_worker() {
  if (!worker_.joinable()) return;
  // The reader and the walk look at the stop often: this waits a moment at most.
  worker_.request_stop();
  worker_.join();
}

void HistoryDialog::reload() {
  Listing listing;
  {
    const BusyCursor busy;
    listing = read_listing(history_dir_);
  }
  stop_worker();
  ++generation_;
  chosen_run_.clear();
  shown_run_.clear();
  diff_pane_->clear();
  status_->setText(listing.status);
  const bool any = !listing.rows.empty();
  static_cast<RunListModel*>(runs_->model())->set_rows(std::move(listing.rows));
  runs_->header()->resizeSections(QHeaderView::ResizeToContents);
  for (std::size_t column = 0; column < kRunColumnCount; ++column) {
    widest_[column] = runs_->header()->sectionSize(static_cast<int>(column));
  }
  fit_columns();
  diff_heading_->setText(any ? QString() : QString("No run to compare"));
  diff_pane_->setPlaceholderText(any ? QString("Choose a run to see what changed on its router")
                                     : QString());
  runs_->setFocus();
  if (any) {
    runs_->setCurrentIndex(runs_->model()->index(0, 0));
  }
}

bool HistoryDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == runs_->viewport() && event->type() == QEvent::Resize) fit_columns();
  return QDialog::eventFilter(watched, event);
}

void HistoryDialog::fit_columns() {
  std::array<int, kRunColumnCount> widths = widest_;
  int short_of = -runs_->viewport()->width();
  for (const int width : widths) short_of += width;
  for (const Shrinkable& s : kShrinkOrder) {
    if (short_of <= 0) break;
    int& width = widths.at(static_cast<std::size_t>(s.column));
    const int given = std::clamp(width - s.least, 0, short_of);
    width -= given;
    short_of -= given;
  }
  for (std::size_t column = 0; column < kRunColumnCount; ++column) {
    runs_->header()->resizeSection(static_cast<int>(column), widths.at(column));
  }
}

void HistoryDialog::show_diff_of(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QString run_id =
      runs_->model()->index(index.row(), static_cast<int>(kRunIdColumn)).data().toString();
  if (run_id == chosen_run_) return;
  stop_worker();
  chosen_run_ = run_id;
  shown_run_.clear();
  diff_heading_->setText("Run " + run_id +
                         ": its dump before clearing against its dump at the end");
  const std::uint64_t generation = ++generation_;
  if (ignore_problem_) {
    on_diff_ready(generation, run_id, QStringList{*ignore_problem_});
    return;
  }
  diff_pane_->setPlainText("Comparing the dumps of run " + run_id + " ...");
  worker_ = std::jthread([this, generation, run_id, dir = history_dir_,
                          ignore = ignore_](const std::stop_token& stop) {
    std::optional<QStringList> text = diff_text(dir, run_id.toStdString(), ignore, stop);
    if (!text) return;
    // Delivered on the dialog's thread; the dialog joins this thread before it goes, and a
    // call still queued then goes with it.
    QMetaObject::invokeMethod(
        this,
        [this, generation, run_id, pieces = std::move(*text)] {
          on_diff_ready(generation, run_id, pieces);
        },
        Qt::QueuedConnection);
  });
}

void HistoryDialog::on_diff_ready(std::uint64_t generation, const QString& run_id,
                                  const QStringList& pieces) {
  if (generation != generation_) return;
  diff_pane_->setPlainText(pieces.value(0));
  add_pieces(generation, run_id, pieces, 1);
}

void HistoryDialog::add_pieces(std::uint64_t generation, const QString& run_id,
                               const QStringList& pieces, qsizetype next) {
  if (generation != generation_) return;
  if (next >= pieces.size()) {
    shown_run_ = run_id;
    return;
  }
  QTextCursor end(diff_pane_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(pieces.at(next));
  QTimer::singleShot(0, this, [this, generation, run_id, pieces, next] {
    add_pieces(generation, run_id, pieces, next + 1);
  });
}

}  // namespace cpe
