// The fault matrix's window cases: the operator window with the program's real services (SSH to
// zyxel-emulator on 127.0.0.1, the CSV and Google sheet readers) drawn offscreen. Each faulty run
// must end with its line in the message pane and leave the window ready: the next press of "Run
// Configurator" runs a clean configuration to its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <sstream>

#include "fault_cases.h"
#include "gui/operator_window.h"
#include "gui/pane_view.h"
#include "gui/services.h"
#include "gui/window_fixture.h"
#include "settings/settings.h"

namespace cpe::testing {
namespace {

// The Google reader keeps token.json and credentials.json in the working directory: the case's
// folder for as long as the object lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& dir) : saved_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~WorkingDirectory() {
    std::error_code ec;
    fs::current_path(saved_, ec);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path saved_;
};

class WindowFaultMatrix : public ::testing::TestWithParam<FaultCase> {
 protected:
  void TearDown() override {
    if (window && window->run_in_progress()) wait_for_run_end();
    window.reset();
  }

  void make_window(const Settings& settings) {
    WindowServices services = make_services(settings);
    services.console = &console;
    WindowDialogs dialogs;
    dialogs.ask_quit = [](QWidget*) { return true; };
    dialogs.choose_save_path = [this](QWidget*) { return QString::fromStdString(save_answer); };
    dialogs.refuse_save_path = [this](QWidget*, const QString& reason) {
      ADD_FAILURE() << "the save path was refused: " << reason.toStdString();
      save_answer.clear();  // cancel, or the same answer comes again
    };
    dialogs.show_information = [](QWidget*, const QString&, const QString&) {};
    window = std::make_unique<OperatorWindow>(services, dialogs);
  }

  template <typename W>
  W* find(const char* name) {
    W* widget = window->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void type(const char* entry, const std::string& text) {
    find<QLineEdit>(entry)->setText(QString::fromStdString(text));
  }
  std::string log_pane() { return find<PaneView>("log_window")->text_as_sent().toStdString(); }
  std::string message_pane() {
    return find<PaneView>("message_window")->text_as_sent().toStdString();
  }
  // The message pane up to its last line, which names the run's transcript in `folder`.
  std::string pane_before_transcript_line() {
    const std::string pane = message_pane();
    const std::size_t at = pane.rfind("\nTranscript: ");
    EXPECT_NE(at, std::string::npos) << pane;
    if (at == std::string::npos) return pane;
    const std::string line = pane.substr(at + 1);
    EXPECT_THAT(line, ::testing::StartsWith(
                          "Transcript: " + fs::absolute(folder / "transcripts").string() + "/"));
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "not the last line:\n" << pane;
    return pane.substr(0, at + 1);
  }
  bool wait_for_run_end() {
    return wait_until([this] { return !window->run_in_progress(); }, 60000);
  }

  // Presses "Run Configurator" with these fields and waits for the run's end.
  RunOutcome run(const std::string& port, const std::string& password, const std::string& sheet,
                 const std::string& page, bool privileges) {
    find<QComboBox>("defpractice")->setCurrentText("Best Practice V4");
    find<QComboBox>("defbox")->setCurrentText("Zyxel AX 7501");
    type("raddress_entry", "127.0.0.1");
    type("rport_entry", port);
    type("ruser_entry", "root");
    type("rpw_entry", password);
    type("saddress_entry", sheet);
    type("spage_entry", page);
    find<QCheckBox>("check_userfix")->setChecked(privileges);
    find<QPushButton>("run_button")->click();
    EXPECT_TRUE(window->run_in_progress());
    EXPECT_TRUE(wait_for_run_end());
    EXPECT_TRUE(window->last_result().has_value());
    return window->last_result() ? window->last_result()->outcome : RunOutcome::failed;
  }

  RunFolder folder;
  std::ostringstream console;
  std::string save_answer;
  std::unique_ptr<OperatorWindow> window;
};

TEST_P(WindowFaultMatrix, EndsWithItsLineAndTheWindowTakesTheNextRun) {
  const FaultCase& c = GetParam();
  ArrangedCase arranged(c, folder);
  const Scenario& scenario = arranged.scenario();
  std::optional<FaultRig> rig(std::in_place, folder, scenario);
  const Expected expected = arranged.expected_of(*rig);

  Settings settings = parse_settings(rig->settings_text());
  settings.transcript_dir = (folder / "transcripts").string();
  make_window(settings);
  save_answer = rig->save_path().string();
  {
    const WorkingDirectory in_folder(folder.path());
    const RunOutcome outcome = run(rig->port(), scenario.typed_password, rig->sheet_address(),
                                   scenario.page, scenario.privileges);
    const std::string pane = pane_before_transcript_line();
    const auto transcripts = folder.transcripts();
    ASSERT_EQ(transcripts.size(), 1u);
    expect_fault_end(expected, outcome, pane, transcripts, *rig);
    std::vector<NamedOutput> outputs = {
        {"log pane", log_pane()}, {"message pane", pane}, {"console", console.str()}};
    for (const std::string& transcript : transcripts) outputs.push_back({"transcript", transcript});
    expect_no_secret(outputs, rig->secrets());
  }
  EXPECT_TRUE(find<QPushButton>("run_button")->isEnabled());
  const std::vector<std::string> secrets = rig->secrets();
  rig.reset();

  // The next run, against a router that works, goes to its end in the same window.
  fs::create_directories(folder / "next");
  write_text(folder / "next" / "sheet.csv", to_csv(every_section_grid()));
  save_answer = (folder / "next" / "config.json").string();
  const std::size_t pane_before = message_pane().size();
  EmulatorProcess router({"--model", "AX7501"});
  EXPECT_EQ(run(router.port(), kEmulatorPassword, (folder / "next" / "sheet.csv").string(),
                "cpe-config", true),
            RunOutcome::completed);
  const std::string next_pane = pane_before_transcript_line().substr(pane_before);
  EXPECT_THAT(next_pane, ::testing::Not(::testing::HasSubstr("Run stopped")));
  EXPECT_TRUE(
      ends_with_entry(next_pane, "Successfully finished with ZyCLI ", "\n SSH Connection Closed"));
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Finished");
  EXPECT_TRUE(nlohmann::json::parse(read_text(folder / "next" / "config.json"))
                  .contains("X_ZYXEL_LoginCfg"));
  expect_no_secret({{"log pane", log_pane()}, {"message pane", message_pane()}}, secrets);
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFaultMatrix, ::testing::ValuesIn(window_fault_cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace cpe::testing
