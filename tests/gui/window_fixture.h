// A window wired to recording fakes: the device and the sheet of tests/support, a save dialog and
// a quit question that the test answers, and a console the test reads.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/operator_window.h"
#include "gui/pane_view.h"
#include "run/device_ops.h"
#include "support/fake_ports.h"

namespace cpe::testing {

// Runs the event loop until `done` holds or `timeout_ms` have passed; true when it holds. Unlike
// a sleep-and-poll wait, a real event loop serves the run's calls into the window as they come.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 10000) {
  if (done()) return true;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || clock.elapsed() > timeout_ms) loop.quit();
  });
  poll.start();
  loop.exec();
  return done();
}

// A sheet whose every row carries a value in column E.
inline Grid filled_sheet() {
  Grid grid(200);
  for (auto& row : grid) row = {"label", "", "", "", "x", ""};
  return grid;
}

// A router dump with the three login groups the privileges need.
inline const std::string kFakeDump =
    R"({"WiFi":{"SSID":[{"SSID":"Home"}]},"X_ZYXEL_LoginCfg":{"LogGp":[{"Page":""},{"Page":""},{"Page":""}]}})";

inline std::string answer_like_router(const std::string& command) {
  return command == "zycli cfgdump romd" ? kFakeDump : kSucceeded;
}

// A folder of the test's own for saved dumps.
inline std::string test_folder() {
  // A parameterised test's name holds a "/": one folder per test, never a folder inside one that
  // is left behind.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const auto dir = std::filesystem::temp_directory_path() /
                   ("cpe_gui_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// What the fakes saw. The run's thread writes it; the test reads it once the run has ended (the
// window joins the run's thread before it reports the end).
struct Recorded {
  Events events;
  std::atomic<int> connects{0};
  std::string password;
  std::string sheet_address_text;
  std::atomic<int> save_dialogs{0};
  std::atomic<int> quit_questions{0};
  std::atomic<int> stop_questions{0};
  QString stop_question;  // the last one asked
};

class WindowTest : public ::testing::Test {
 protected:
  // The services of the window made by make_window(); change them before.
  WindowServices services() {
    WindowServices s;
    s.settings.pace_scale = pace_scale;
    s.console = &console;
    s.connect = [this](const std::string& address, const std::string& port, const std::string& user,
                       const std::string& password) -> std::unique_ptr<Device> {
      ++recorded.connects;
      recorded.events.push_back("connect " + address + ":" + port + " " + user);
      recorded.password = password;
      auto device = std::make_unique<FakeDevice>(recorded.events);
      device->fingerprint = "SHA256:abc";
      device->answer = answer_like_router;
      return device;
    };
    s.settings.transcript_dir = folder + "/transcripts";
    s.open_sheet = [this](const std::string& text,
                          std::function<void(const std::string&)>) -> std::unique_ptr<Sheet> {
      recorded.sheet_address_text = text;
      auto sheet = std::make_unique<FakeSheet>(recorded.events);
      sheet->grid = filled_sheet();
      return sheet;
    };
    return s;
  }

  WindowDialogs dialogs() {
    WindowDialogs d;
    d.ask_quit = [this](QWidget*) {
      ++recorded.quit_questions;
      return quit_answer;
    };
    d.ask_stop = [this](QWidget*, const QString& question) {
      ++recorded.stop_questions;
      recorded.stop_question = question;
      return stop_answer;
    };
    d.choose_save_path = [this](QWidget*) {
      ++recorded.save_dialogs;
      if (on_save_dialog) on_save_dialog();
      if (save_answers.isEmpty()) return save_answer;
      return save_answers.takeFirst();
    };
    d.refuse_save_path = [this](QWidget*, const QString& reason) { save_refusals << reason; };
    d.show_information = [this](QWidget*, const QString& title, const QString& text) {
      information.push_back(title + ": " + text);
    };
    return d;
  }

  OperatorWindow& make_window() {
    window = std::make_unique<OperatorWindow>(services(), dialogs());
    return *window;
  }

  template <typename W>
  W* find(const char* name) {
    W* widget = window->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* entry(const char* name) { return find<QLineEdit>(name); }
  QPushButton* run_button() { return find<QPushButton>("run_button"); }
  // The panes' text as the run sent it (gui/pane_view.h).
  QString log_pane() { return find<PaneView>("log_window")->text_as_sent(); }
  QString message_pane() { return find<PaneView>("message_window")->text_as_sent(); }

  // The transcripts the runs wrote, oldest first.
  std::vector<std::string> transcripts() const {
    std::vector<std::string> paths;
    const std::filesystem::path dir = folder + "/transcripts";
    if (!std::filesystem::exists(dir)) return paths;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
      if (file.path().extension() == ".log") paths.push_back(file.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // The router's dumps before clearing that the runs kept beside their transcripts.
  std::vector<std::string> before_dumps() const {
    std::vector<std::string> paths;
    const std::filesystem::path dir = folder + "/transcripts";
    if (!std::filesystem::exists(dir)) return paths;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
      if (file.path().filename().string().ends_with(".before.romd.json")) {
        paths.push_back(file.path().string());
      }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // The heading the window gives a run of the fields' defaults in the log pane, up to its time.
  static std::string run_heading_start(int run) {
    return "--- Run " + std::to_string(run) + " at ";
  }
  // The pane without the headings of the runs and the settings line under each.
  static std::string without_run_headings(const QString& pane) {
    std::string rest;
    for (const QString& line : pane.split('\n', Qt::SkipEmptyParts)) {
      if (!line.startsWith("--- Run ") && !line.startsWith("Settings folder: ")) {
        rest += line.toStdString() + "\n";
      }
    }
    return rest;
  }

  // The pane up to the line that names the last run's transcript, which must end it.
  static std::string before_transcript_line(const QString& pane) {
    const std::string text = pane.toStdString();
    const std::size_t at = text.rfind("\nTranscript: ");
    EXPECT_NE(at, std::string::npos) << text;
    if (at == std::string::npos) return text;
    EXPECT_EQ(text.find('\n', at + 1), text.size() - 1) << "not the last line:\n" << text;
    return text.substr(0, at + 1);
  }

  // Fills the one required field that has no default.
  void fill_sheet_address(
      const QString& text = "https://docs.google.com/spreadsheets/d/doc-id/edit") {
    entry("saddress_entry")->setText(text);
  }

  // Waits, serving the window's events, until the run in progress has ended.
  bool wait_for_run_end(int timeout_ms = 20000) {
    return wait_until([this] { return !window->run_in_progress(); }, timeout_ms);
  }

  void TearDown() override {
    if (window && window->run_in_progress()) wait_for_run_end();
    window.reset();
    std::filesystem::remove_all(folder);
  }

  double pace_scale = 0;
  std::ostringstream console;
  Recorded recorded;
  bool quit_answer = true;
  bool stop_answer = false;
  std::string folder = test_folder();
  QString save_answer = QString::fromStdString(folder + "/config.json");
  // Answers of the save dialog, one per showing, before save_answer.
  QStringList save_answers;
  QStringList save_refusals;
  std::function<void()> on_save_dialog;
  QStringList information;
  std::unique_ptr<OperatorWindow> window;
};

}  // namespace cpe::testing
