// The window's "History": the runs the history holds, newest first, in the columns of
// `cpe-configure history`, read only; below them the difference of the selected run's dump before
// clearing and its dump at the end, as `cpe-configure diff RUN-ID` prints it. The list is read when
// the dialog opens; each difference is worked out on a thread of its own, so a large dump never
// holds up the window, and a newer choice or closing the dialog stops it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/dump_diff.h"
#include "history/history_query.h"

class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QTreeView;

namespace cpe {

inline constexpr const char* kHistoryTitle = "History";

class HistoryDialog : public QDialog {
  Q_OBJECT

 public:
  // The history at `history_dir`; `diff_ignore` the setting's patterns, as the diff command takes
  // them.
  HistoryDialog(std::filesystem::path history_dir, const std::vector<std::string>& diff_ignore,
                QWidget* parent = nullptr);
  // Stops a difference still being worked out and waits for it.
  ~HistoryDialog() override;
  HistoryDialog(const HistoryDialog&) = delete;
  HistoryDialog& operator=(const HistoryDialog&) = delete;

  // The RUN-ID whose difference (or why it has none) the pane shows; empty while it is being
  // worked out.
  const QString& shown_run() const { return shown_run_; }

 protected:
  // The list's width changed: the columns are fitted to it again (fit_columns).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reads the list of runs and chooses the newest. A history that cannot be read leaves the list
  // empty and says why above it.
  void reload();
  // Every column as wide as its widest text where the list has room; where it has not, some give
  // up width, down to a least each (kShrinkOrder).
  void fit_columns();
  void show_diff_of(const QModelIndex& index);
  // The difference of choice `generation` has been worked out: into the pane, a piece at a time.
  void on_diff_ready(std::uint64_t generation, const QString& run_id, const QStringList& pieces);
  void add_pieces(std::uint64_t generation, const QString& run_id, const QStringList& pieces,
                  qsizetype next);
  void stop_worker();

  std::filesystem::path history_dir_;
  DiffIgnore ignore_;
  // Why the setting diff_ignore cannot be used; then no run is compared.
  std::optional<QString> ignore_problem_;

  QLabel* status_ = nullptr;
  QTreeView* runs_ = nullptr;
  QLabel* diff_heading_ = nullptr;
  QPlainTextEdit* diff_pane_ = nullptr;
  // Each column's width for its widest text.
  std::array<int, kRunColumnCount> widest_{};

  // The run whose difference is shown or being worked out, and the number of that choice: a
  // result of an earlier one is dropped.
  QString chosen_run_;
  QString shown_run_;
  std::uint64_t generation_ = 0;
  std::jthread worker_;
};

}  // namespace cpe
