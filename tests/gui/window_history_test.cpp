// "File" > "History": the entry only while the settings name a history, the list of runs of a
// history made in the test's folder (columns and order), the difference of the chosen run in the
// pane, the keyboard, and a history that cannot be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "gui/history_dialog.h"
#include "history/history_store.h"
#include "support/history_runs.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;
namespace fs = std::filesystem;

QStringList texts(const QList<QAction*>& actions) {
  QStringList out;
  for (const QAction* a : actions) out << a->text();
  return out;
}

// Dumps of a visit: one value changed, one added, one removed, one list element changed.
constexpr const char* kBefore =
    R"({"DeviceInfo": {"SerialNumber": "S1", "UpTime": 100}, "NAT": {"PortMapping": [)"
    R"({"ExternalPort": 8080}, {"ExternalPort": 2222}]}, "Old": "gone soon"})";
constexpr const char* kAfter =
    R"({"DeviceInfo": {"SerialNumber": "S1", "UpTime": 4711, "Model": "AX7501"},)"
    R"( "NAT": {"PortMapping": [{"ExternalPort": 8080}, {"ExternalPort": 443}]}})";

struct Visit {
  unsigned number;
  unsigned day;
  std::string router;
  std::string state;
  std::string sheet;
  bool before_dump = true;
};

class WindowHistory : public WindowTest {
 protected:
  fs::path history_dir() const { return fs::path(folder) / "history"; }

  // A history of `visits` in the test's folder; their RUN-IDs by number.
  void make_history(const std::vector<Visit>& visits) {
    HistoryStore store = HistoryStore::open_or_create(history_dir());
    for (const Visit& v : visits) {
      RunRecord run = testing::sample_run("ws-a", v.number, testing::utc(2024, 5, v.day, 9, 15));
      auto report = nlohmann::ordered_json::parse(run.report_json);
      report["router"] = v.router;
      report["router_state"] = v.state;
      report["sheet"] = v.sheet;
      run.report_json = report.dump();
      run.before_dump = v.before_dump ? DumpSource::from_text(kBefore) : DumpSource{};
      run.after_dump = DumpSource::from_text(kAfter);
      store.commit(std::span(&run, 1));
      ids[v.number] = QString::fromStdString(run.run_id);
    }
  }

  void make_history_window(const std::string& dir, std::vector<std::string> ignore = {}) {
    WindowServices s = services();
    s.settings.history_dir = dir;
    s.settings.diff_ignore = std::move(ignore);
    window = std::make_unique<OperatorWindow>(std::move(s), dialogs());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Opens File > History and gives its dialog.
  HistoryDialog* open_history() {
    QAction* entry = nullptr;
    for (QAction* a : find<QMenu>("filemenu")->actions()) {
      if (a->text() == "History") entry = a;
    }
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return nullptr;
    entry->trigger();
    auto* dialog = window->findChild<HistoryDialog*>("history_dialog");
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    return dialog;
  }

  static QTreeView* list_of(HistoryDialog* dialog) {
    return dialog->findChild<QTreeView*>("history_runs");
  }
  static QString pane_of(HistoryDialog* dialog) {
    return dialog->findChild<QPlainTextEdit*>("history_diff")->toPlainText();
  }
  static QString status_of(HistoryDialog* dialog) {
    return dialog->findChild<QLabel*>("history_status")->text();
  }
  static QStringList row(const QAbstractItemModel* model, int r) {
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
    return cells;
  }
  // Waits until the pane shows the difference of `run_id`.
  static bool wait_for_diff(HistoryDialog* dialog, const QString& run_id, int timeout_ms = 10000) {
    return testing::wait_until([&] { return dialog->shown_run() == run_id; }, timeout_ms);
  }

  std::map<unsigned, QString> ids;
};

TEST_F(WindowHistory, TheFileMenuHasHistoryOnlyWhileTheSettingsNameAHistory) {
  struct Case {
    const char* name;
    std::string history_dir;
    QStringList entries;
  };
  const Case cases[] = {
      {"no history_dir", "", {"&Check Sheet", "C&lose"}},
      {"history_dir set", folder + "/history", {"&Check Sheet", "History", "C&lose"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_history_window(c.history_dir);
    EXPECT_EQ(texts(find<QMenu>("filemenu")->actions()), c.entries);
  }

  // The settings are read again when the menu opens: turned on, then off.
  WindowServices s = services();
  Settings now;
  s.read_settings = [&now] { return now; };
  window = std::make_unique<OperatorWindow>(std::move(s), dialogs());
  QMenu* menu = find<QMenu>("filemenu");
  now.history_dir = folder + "/history";
  emit menu->aboutToShow();
  EXPECT_EQ(texts(menu->actions()), (QStringList{"&Check Sheet", "History", "C&lose"}));
  now.history_dir.clear();
  emit menu->aboutToShow();
  EXPECT_EQ(texts(menu->actions()), (QStringList{"&Check Sheet", "C&lose"}));
  // The window's reading of the settings refers to `now`.
  window.reset();

  // A settings file that cannot be read leaves the entry as it was.
  WindowServices broken = services();
  broken.settings.history_dir = folder + "/history";
  broken.read_settings = []() -> Settings { throw SettingsError("settings.json: not JSON"); };
  window = std::make_unique<OperatorWindow>(std::move(broken), dialogs());
  emit find<QMenu>("filemenu")->aboutToShow();
  EXPECT_EQ(texts(find<QMenu>("filemenu")->actions()),
            (QStringList{"&Check Sheet", "History", "C&lose"}));
}

TEST_F(WindowHistory, ListsTheRunsNewestFirstInTheColumnsOfTheHistoryCommand) {
  make_history({{1, 1, "192.168.1.1", "configured", "examples/customer-4711.csv"},
                {2, 3, "10.0.0.1", "untouched", "1AbCdEfGh"},
                {3, 2, "router.shop.test", "partly configured", "examples/customer-0815.csv"}});
  make_history_window(history_dir().string());
  HistoryDialog* dialog = open_history();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "History");
  const QAbstractItemModel* model = list_of(dialog)->model();
  QStringList headings;
  for (int c = 0; c < model->columnCount(); ++c) {
    headings << model->headerData(c, Qt::Horizontal).toString();
  }
  EXPECT_EQ(headings, (QStringList{"Time (UTC)", "Router", "Device", "Practice", "Sheet", "Outcome",
                                   "Router state", "RUN-ID"}));
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(row(model, 0),
            (QStringList{"2024-05-03 09:15", "10.0.0.1:22", "Zyxel AX 7501", "Best Practice V4",
                         "1AbCdEfGh", "completed", "untouched", ids[2]}));
  EXPECT_EQ(row(model, 1), (QStringList{"2024-05-02 09:15", "router.shop.test:22", "Zyxel AX 7501",
                                        "Best Practice V4", "examples/customer-0815.csv",
                                        "completed", "partly configured", ids[3]}));
  EXPECT_EQ(row(model, 2),
            (QStringList{"2024-05-01 09:15", "192.168.1.1:22", "Zyxel AX 7501", "Best Practice V4",
                         "examples/customer-4711.csv", "completed", "configured", ids[1]}));
  EXPECT_EQ(
      status_of(dialog),
      "3 runs in the history " + QString::fromStdString(history_dir().string()) + ", newest first");
  // Where the list has room, no column is cut: each is as wide as its widest text. Where it has
  // not, the time and the router state still are; the others give up width down to a least, their
  // text whole in the tool tip.
  const QHeaderView* header = list_of(dialog)->header();
  const QFontMetrics metrics(list_of(dialog)->font());
  const std::map<int, int> least = {{1, 100}, {2, 90}, {3, 90}, {4, 120}, {5, 100}, {7, 150}};
  for (const int width : {1300, 700}) {
    SCOPED_TRACE(width);
    dialog->resize(width, 500);
    QCoreApplication::processEvents();
    for (int c = 0; c < model->columnCount(); ++c) {
      SCOPED_TRACE(c);
      for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex cell = model->index(r, c);
        const int text = metrics.horizontalAdvance(cell.data().toString());
        if (width == 700 && least.count(c) != 0) {
          EXPECT_GE(header->sectionSize(c), std::min(text, least.at(c)));
          EXPECT_EQ(cell.data(Qt::ToolTipRole), cell.data());
        } else {
          EXPECT_GE(header->sectionSize(c), text);
        }
      }
    }
  }
  EXPECT_LT(header->sectionSize(4), metrics.horizontalAdvance("examples/customer-0815.csv"));

  // Opened again, the list is read again: a run recorded meanwhile is on top, in one dialog.
  make_history({{4, 4, "192.168.1.1", "configured", "examples/customer-4711.csv"}});
  dialog = open_history();
  ASSERT_NE(dialog, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->findChildren<HistoryDialog*>().size(), 1);
  ASSERT_EQ(list_of(dialog)->model()->rowCount(), 4);
  EXPECT_EQ(row(list_of(dialog)->model(), 0).last(), ids[4]);
}

TEST_F(WindowHistory, TheChosenRunShowsItsDifferenceLinesAndCountsFromTheKeyboard) {
  make_history({{1, 1, "192.168.1.1", "configured", "examples/customer-4711.csv"},
                {2, 2, "10.0.0.1", "untouched", "1AbCdEfGh", false}});
  make_history_window(history_dir().string());
  HistoryDialog* dialog = open_history();
  ASSERT_NE(dialog, nullptr);
  QTreeView* list = list_of(dialog);
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  EXPECT_TRUE(list->hasFocus());

  // The newest is chosen on opening: it kept no dump before clearing.
  ASSERT_TRUE(wait_for_diff(dialog, ids[2]));
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_EQ(pane_of(dialog), "Run " + ids[2] + " kept no dump before clearing");

  // Down chooses the older one, with both dumps: as `cpe-configure diff RUN-ID` prints it.
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_TRUE(wait_for_diff(dialog, ids[1]));
  EXPECT_EQ(pane_of(dialog),
            "~ /DeviceInfo/UpTime: 100 -> 4711\n"
            "+ /DeviceInfo/Model: \"AX7501\"\n"
            "~ /NAT/PortMapping/1/ExternalPort: 2222 -> 443\n"
            "- /Old: \"gone soon\"\n"
            "2 changed, 1 added, 1 removed");

  // Up and Return choose the newest again; Return leaves the dialog open.
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(wait_for_diff(dialog, ids[2]));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(pane_of(dialog), "Run " + ids[2] + " kept no dump before clearing");

  // Escape closes it; the window stays.
  QPointer<HistoryDialog> open(dialog);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_TRUE(testing::wait_until([&] { return open == nullptr || !open->isVisible(); }));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowHistory, TheSettingDiffIgnoreLeavesMembersOutAndABadPatternIsSaid) {
  make_history({{1, 1, "192.168.1.1", "configured", "examples/customer-4711.csv"}});
  struct Case {
    const char* name;
    std::vector<std::string> ignore;
    QString pane;
  };
  const Case cases[] = {
      {"an uptime and every port",
       {"/DeviceInfo/UpTime", "/NAT/PortMapping/*/ExternalPort"},
       "+ /DeviceInfo/Model: \"AX7501\"\n- /Old: \"gone soon\"\n0 changed, 1 added, 1 removed"},
      {"a pattern that is no pointer", {"DeviceInfo"}, "Cannot compare: setting \"diff_ignore\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_history_window(history_dir().string(), c.ignore);
    HistoryDialog* dialog = open_history();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(wait_for_diff(dialog, ids[1]));
    EXPECT_TRUE(pane_of(dialog).startsWith(c.pane)) << pane_of(dialog).toStdString();
  }
}

TEST_F(WindowHistory, AHistoryThatCannotBeReadSaysSoInTheDialog) {
  const fs::path not_git = fs::path(folder) / "not-a-history";
  fs::create_directories(not_git);
  std::ofstream(not_git / "notes.txt") << "a folder of its own\n";
  const fs::path damaged = fs::path(folder) / "damaged";
  make_history({{1, 1, "192.168.1.1", "configured", "examples/customer-4711.csv"}});
  fs::rename(history_dir(), damaged);
  // A history whose branch points at an object that is not there.
  for (const auto& file : fs::recursive_directory_iterator(damaged / "objects")) {
    if (file.is_regular_file()) fs::remove(file.path());
  }
  struct Case {
    const char* name;
    fs::path dir;
    std::string status;
  };
  const Case cases[] = {
      {"a folder that is no history", not_git, " cannot be read: "},
      {"a damaged history", damaged, " cannot be read: "},
      {"a history not made yet", fs::path(folder) / "none-yet", " holds no runs yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_history_window(c.dir.string());
    HistoryDialog* dialog = open_history();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(status_of(dialog).toStdString(),
                ::testing::StartsWith("The history " + c.dir.string() + c.status));
    EXPECT_EQ(list_of(dialog)->model()->rowCount(), 0);
    EXPECT_TRUE(window->isVisible());
  }
}

// Two dumps of some 8 MB each that differ in every value; under the thread sanitizer, which
// slows the comparison some twentyfold, a tenth of that still keeps it busy while the dialog
// closes.
#if defined(__SANITIZE_THREAD__)
constexpr int kLargeDumpValues = 40000;
#else
constexpr int kLargeDumpValues = 400000;
#endif

TEST_F(WindowHistory, ClosingTheDialogWhileALargeDumpIsComparedStopsIt) {
  std::string before = "{\"List\": [";
  std::string after = "{\"List\": [";
  for (int i = 0; i < kLargeDumpValues; ++i) {
    const std::string sep = i == 0 ? "" : ",";
    before += sep + "{\"N\": " + std::to_string(i) + "}";
    after += sep + "{\"N\": " + std::to_string(i + 1) + "}";
  }
  before += "]}";
  after += "]}";
  {
    HistoryStore store = HistoryStore::open_or_create(history_dir());
    RunRecord run = testing::sample_run("ws-a", 7, testing::utc(2024, 5, 1, 9, 15));
    run.before_dump = DumpSource::from_text(before);
    run.after_dump = DumpSource::from_text(after);
    store.commit(std::span(&run, 1));
    ids[7] = QString::fromStdString(run.run_id);
  }
  make_history_window(history_dir().string());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QPointer<HistoryDialog> dialog = open_history();
    ASSERT_NE(dialog, nullptr);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog, nullptr);
  }
  // Left open, it gets there.
  HistoryDialog* dialog = open_history();
  ASSERT_NE(dialog, nullptr);
  // A large comparison under the sanitizers on a busy machine takes its time.
  ASSERT_TRUE(wait_for_diff(dialog, ids[7], 120000));
  EXPECT_TRUE(
      pane_of(dialog).endsWith(QString::number(kLargeDumpValues) + " changed, 0 added, 0 removed"));
}

}  // namespace
}  // namespace cpe
