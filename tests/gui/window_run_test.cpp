// Runs started from the window: the panes, the save dialog and the check box served to the run,
// the button and the progress bar, stopping a run by closing the window, and an event loop that
// keeps going while the run works.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "run/configuration_run.h"
#include "support/run_target_of.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using testing::Events;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::WindowTest;

constexpr const char* kPassword = "s3cret-Pa55";

class WindowRun : public WindowTest {
 protected:
  void fill_fields() {
    entry("raddress_entry")->setText("127.0.0.1");
    entry("rpw_entry")->setText(kPassword);
    fill_sheet_address();
  }

  int count(const std::string& event) const {
    return static_cast<int>(std::count(recorded.events.begin(), recorded.events.end(), event));
  }
};

TEST_F(WindowRun, WholeRunShowsInThePanesWhatTheRunIssuedInOrder) {
  make_window();
  fill_fields();
  find<QCheckBox>("check_userfix")->setChecked(true);
  QString button_in_dialog;
  QString progress_in_dialog;
  on_save_dialog = [&] {
    button_in_dialog = run_button()->text();
    progress_in_dialog = find<QProgressBar>("progress_bar")->text();
  };

  run_button()->click();
  EXPECT_TRUE(window->run_in_progress());
  EXPECT_EQ(run_button()->text(), "Stop");
  ASSERT_TRUE(wait_for_run_end());

  ASSERT_TRUE(window->last_result().has_value());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_TRUE(run_button()->isEnabled());
  EXPECT_EQ(run_button()->text(), "Run Configurator");
  EXPECT_EQ(button_in_dialog, "Stop");
  EXPECT_EQ(progress_in_dialog, "Saving the dump");
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Finished");

  // The export step asked the window, from the run's thread.
  EXPECT_EQ(recorded.save_dialogs, 1);
  const std::string saved = folder + "/config.json";
  std::ifstream in(saved);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(dump, HasSubstr("Backup\\\\/Restore")) << "the ticked box reached the export";
  EXPECT_THAT(dump, HasSubstr("\"SSID\":\"\""));

  // The same run against a recording operator: the window's panes hold exactly its lines.
  Events events;
  testing::FakeOperator reference(events);
  reference.checked = true;
  reference.save_path = saved;
  testing::FakeSheet sheet(events);
  sheet.grid = testing::filled_sheet();
  testing::FakePacer pacer(events);
  std::ostringstream console_ref;
  ConnectFn connect = [&](const std::string&, const std::string&, const std::string&,
                          const std::string&) -> std::unique_ptr<Device> {
    auto device = std::make_unique<testing::FakeDevice>(events);
    device->fingerprint = "SHA256:abc";
    device->answer = testing::answer_like_router;
    return device;
  };
  RunPorts ports{connect, sheet, reference, pacer, console_ref};
  ASSERT_EQ(do_the_dance(RunInputs{.target = target_of("Best Practice V4", "Zyxel AX 7501"),
                                   .router_address = "127.0.0.1",
                                   .router_port = "22",
                                   .router_user = "root",
                                   .router_password = kPassword,
                                   .sheet_address = "doc-id",
                                   .sheet_page = "cpe-config"},
                         ports)
                .outcome,
            RunOutcome::completed);
  // Beyond the run's lines: the run's heading and the settings in use first, the transcript's
  // name last.
  const std::string log = log_pane().toStdString();
  const std::size_t settings_start = log.find('\n') + 1;
  const std::size_t heading_end = log.find('\n', settings_start) + 1;
  EXPECT_THAT(log.substr(0, settings_start),
              ::testing::MatchesRegex("--- Run 1 at [0-9][0-9]:[0-9][0-9]:[0-9][0-9]: 127.0.0.1 "
                                      "port 22, Zyxel AX 7501, Best Practice V4 ---\n"));
  EXPECT_EQ(log.substr(settings_start, heading_end - settings_start),
            "Settings folder: " + std::filesystem::current_path().string() +
                "; no settings file: defaults\n");
  EXPECT_EQ(log.substr(heading_end), reference.log_pane);
  const std::vector<std::string> written = transcripts();
  ASSERT_EQ(written.size(), 1u);
  // The message pane begins with the same heading (the settings line stays in the log pane).
  // The window's run kept the dump before clearing (the reference run kept none): what the visit
  // changed stands right before the closing line.
  const std::string shown = message_pane().toStdString();
  const std::size_t change_at = shown.find("The router's dump changed: ");
  ASSERT_NE(change_at, std::string::npos) << shown;
  const std::string change_line =
      shown.substr(change_at, shown.find('\n', change_at) + 1 - change_at);
  std::string expected_messages = reference.message_pane;
  expected_messages.insert(expected_messages.find("Successfully finished with ZyCLI"), change_line);
  EXPECT_EQ(shown,
            log.substr(0, settings_start) + expected_messages + "Transcript: " + written[0] + "\n");
  EXPECT_THAT(log.substr(heading_end),
              ::testing::StartsWith("Host key: SHA256:abc\n"
                                    "Reading the router's dump before clearing\n"
                                    "Clearing Configuration and ROM-D\n"));
  // The window's run keeps the dump before clearing beside its transcript, as the command line's.
  EXPECT_EQ(before_dumps().size(), 1u);
  EXPECT_THAT(log, ::testing::EndsWith("Closing Secure Shell\nConnection Closed.\n"));
  EXPECT_THAT(reference.message_pane,
              ::testing::EndsWith("Successfully finished with ZyCLI \n SSH Connection Closed\n"));

  // The password reached the device connection and nothing else.
  EXPECT_EQ(recorded.password, kPassword);
  EXPECT_THAT((log_pane() + message_pane()).toStdString(), Not(HasSubstr(kPassword)));
  EXPECT_THAT(console.str(), Not(HasSubstr(kPassword)));
  EXPECT_THAT(console.str(), ::testing::StartsWith("127.0.0.1\n22\nroot\n"));
  EXPECT_EQ(count("exec zycli save_default save romd"), 14);
}

TEST_F(WindowRun, PanesKeepEarlierRunsAndTheButtonStartsTheNextRun) {
  make_window();
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  const QString first_log = log_pane();
  const QString first_messages = message_pane();
  run_button()->click();
  ASSERT_TRUE(window->run_in_progress());
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(recorded.connects, 2);
  ASSERT_TRUE(log_pane().startsWith(first_log));
  EXPECT_EQ(without_run_headings(log_pane()),
            without_run_headings(first_log) + without_run_headings(first_log));
  // Each run has its heading and names its own transcript.
  EXPECT_THAT(first_log.toStdString(), ::testing::StartsWith(run_heading_start(1)));
  EXPECT_THAT(log_pane().mid(first_log.size()).toStdString(),
              ::testing::StartsWith(run_heading_start(2)));
  const auto transcript_named = [](const QString& pane) {
    const QString last = pane.split('\n', Qt::SkipEmptyParts).back();
    EXPECT_TRUE(last.startsWith("Transcript: ")) << last.toStdString();
    return last.mid(QString("Transcript: ").size()).toStdString();
  };
  const std::string first_transcript = transcript_named(first_messages);
  const std::string second_transcript = transcript_named(message_pane());
  EXPECT_NE(first_transcript, second_transcript);
  EXPECT_THAT(transcripts(), ::testing::UnorderedElementsAre(first_transcript, second_transcript));
}

// The settings are read when a run starts: a changed file counts from the next run on, and one
// that cannot be read stops the run before anything is connected.
TEST_F(WindowRun, EachRunReadsTheSettingsAtItsStart) {
  WindowServices s = services();
  int reads = 0;
  s.read_settings = [this, &reads]() -> Settings {
    ++reads;
    if (reads == 2) throw SettingsError("unknown key \"pace\"");
    Settings read;
    read.pace_scale = 0;
    read.transcript_dir = folder + "/transcripts-" + std::to_string(reads);
    return read;
  };
  window = std::make_unique<OperatorWindow>(s, dialogs());
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "/transcripts-1"));

  run_button()->click();
  EXPECT_FALSE(window->run_in_progress());
  EXPECT_EQ(recorded.connects, 1) << "a run started with settings it could not read";
  EXPECT_THAT(message_pane().toStdString(),
              ::testing::EndsWith(" ---\nRun stopped: settings.json: unknown key \"pace\"\n"));
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Run stopped");
  EXPECT_TRUE(run_button()->isEnabled());

  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(recorded.connects, 2);
  EXPECT_TRUE(std::filesystem::exists(folder + "/transcripts-3"));
}

// A parking-space URL that would bring an option of its own (or anything a shell acts on) stops
// the run at its start, in the message pane, before anything is connected; the numbers' ranges
// likewise.
TEST_F(WindowRun, SettingsThatWouldReachTheRouterUncheckedStopTheRunAtItsStart) {
  for (const std::string text :
       {R"({"parking_space_acs_url": "https://a.example/cwmp --CheckCert 0"})",
        R"({"parking_space_acs_url": "https://{a,b}.example/cwmp"})", R"({"pace_scale": 1e308})"}) {
    WindowServices s = services();
    s.read_settings = [&text] { return parse_settings(text); };
    window = std::make_unique<OperatorWindow>(s, dialogs());
    fill_fields();
    run_button()->click();
    EXPECT_FALSE(window->run_in_progress()) << text;
    EXPECT_EQ(recorded.connects, 0) << text;
    const std::string messages = message_pane().toStdString();
    EXPECT_THAT(messages, ::testing::HasSubstr("Run stopped: settings.json: setting \"")) << text;
    EXPECT_THAT(messages, ::testing::HasSubstr(text.find("pace_scale") != std::string::npos
                                                   ? "\"pace_scale\" must be a number from 0"
                                                   : "\"parking_space_acs_url\" is refused: "))
        << text;
  }
}

// Each run connects with its own stop token, so a stop ends even its connecting and login.
TEST_F(WindowRun, EachRunConnectsWatchingItsOwnStopToken) {
  WindowServices s = services();
  std::vector<std::shared_ptr<CancelToken>> tokens;
  s.for_run = [&tokens, s](const Settings& settings, const std::shared_ptr<CancelToken>& token) {
    tokens.push_back(token);
    return JobServices{s.connect, s.open_sheet, settings, token, s.router_model};
  };
  window = std::make_unique<OperatorWindow>(s, dialogs());
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(recorded.connects, 2) << "the run's own connection was used";
  ASSERT_TRUE(tokens[0] && tokens[1]);
  EXPECT_NE(tokens[0], tokens[1]);
  EXPECT_FALSE(tokens[1]->cancelled());
}

// A failed connection ends the run and the window stays usable. The client's own text is told
// the router it was for; a hint that names it already is shown as the command line shows it.
TEST_F(WindowRun, FailedConnectionEndsTheRunAndTheWindowStaysUsable) {
  const std::string hint =
      "nothing answers at 127.0.0.1 port 22: is the router on and its SSH port right?";
  for (const auto& [failure, text, shown] :
       {std::tuple{ConnectFailure::other, std::string("SSH support is not built in yet"),
                   std::string("SSH support is not built in yet (router 127.0.0.1, port 22)")},
        std::tuple{ConnectFailure::nothing_listening, hint, hint}}) {
    SCOPED_TRACE(text);
    WindowServices failing = services();
    failing.connect = [failure, text](const std::string&, const std::string&, const std::string&,
                                      const std::string&) -> std::unique_ptr<Device> {
      throw ConnectError(failure, text);
    };
    window = std::make_unique<OperatorWindow>(failing, dialogs());
    fill_fields();
    run_button()->click();
    ASSERT_TRUE(wait_for_run_end());
    EXPECT_EQ(window->last_result()->outcome, RunOutcome::connect_failed);
    EXPECT_EQ(without_run_headings(QString::fromStdString(before_transcript_line(message_pane()))),
              "An error occurred: " + shown + "\n");
    EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Connection failed");
    EXPECT_TRUE(run_button()->isEnabled());
    window.reset();
  }
}

// A refused login says whose, without the router's own wording, and marks the two fields it
// came from; typing in one takes its mark away.
TEST_F(WindowRun, RefusedLoginMarksUserAndPassword) {
  WindowServices refusing = services();
  refusing.connect = [](const std::string&, const std::string&, const std::string& user,
                        const std::string&) -> std::unique_ptr<Device> {
    throw LoginRefused(user);
  };
  window = std::make_unique<OperatorWindow>(refusing, dialogs());
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::connect_failed);
  EXPECT_TRUE(window->last_result()->login_refused);
  EXPECT_THAT(without_run_headings(message_pane()),
              ::testing::StartsWith("An error occurred: the router refused the login of user root "
                                    "(wrong user or password).\n"));
  const auto marked = [this](const char* name) {
    return entry(name)->property(kMarkedProperty).toBool();
  };
  EXPECT_TRUE(marked("ruser_entry"));
  EXPECT_TRUE(marked("rpw_entry"));
  EXPECT_FALSE(marked("raddress_entry"));
  EXPECT_FALSE(marked("rport_entry"));
  QTest::keyClick(entry("rpw_entry"), Qt::Key_X);
  EXPECT_FALSE(marked("rpw_entry"));
  EXPECT_TRUE(marked("ruser_entry"));
}

TEST_F(WindowRun, SheetThatCannotBeOpenedStopsTheRunAfterTheConnection) {
  WindowServices failing = services();
  failing.open_sheet = [](const std::string&,
                          std::function<void(const std::string&)>) -> std::unique_ptr<Sheet> {
    throw std::runtime_error("Google Sheets support is not built in yet");
  };
  window = std::make_unique<OperatorWindow>(failing, dialogs());
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::failed);
  EXPECT_EQ(recorded.connects, 1);
  EXPECT_EQ(without_run_headings(log_pane()), "Host key: SHA256:abc\n");
  ASSERT_EQ(transcripts().size(), 1u);
  EXPECT_EQ(without_run_headings(message_pane()),
            "Run stopped: Google Sheets support is not built in yet\nTranscript: " +
                transcripts()[0] + "\n");
  EXPECT_EQ(count("exec sys atcd"), 0);
  EXPECT_TRUE(run_button()->isEnabled());
}

TEST_F(WindowRun, ClosingDuringARunAsksTheStopQuestionThenStopsTheRunAndWaitsForIt) {
  pace_scale = 1;  // the router's own pacing: the run would take a minute
  make_window();
  window->show();
  fill_fields();
  run_button()->click();
  ASSERT_TRUE(testing::wait_until([this] { return log_pane().contains("Host key"); }, 5000));

  // A second press while the run goes on starts nothing.
  window->save_file();
  EXPECT_EQ(recorded.connects, 1);

  stop_answer = true;
  EXPECT_FALSE(window->close());  // held until the run has ended
  EXPECT_EQ(recorded.stop_questions, 1);
  EXPECT_EQ(recorded.quit_questions, 0) << "not the idle question";
  ASSERT_TRUE(testing::wait_until([this] { return !window->isVisible(); }, 10000));
  EXPECT_FALSE(window->run_in_progress());
  EXPECT_EQ(recorded.stop_questions, 1);  // asked once
  EXPECT_EQ(recorded.quit_questions, 0);
  ASSERT_TRUE(window->last_result().has_value());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::cancelled);
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("Run stopped: the run was stopped by the operator\n"));
  EXPECT_THAT(message_pane().toStdString(), Not(HasSubstr("Successfully finished")));
  EXPECT_LT(count("exec zycli save_default save romd"), 14);
  EXPECT_EQ(recorded.save_dialogs, 0);
}

TEST_F(WindowRun, NoToTheStopQuestionOnClosingLeavesTheWindowAndTheRunAlone) {
  pace_scale = 0.01;
  make_window();
  window->show();
  fill_fields();
  run_button()->click();
  stop_answer = false;
  quit_answer = true;  // would close the window, were it asked
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(recorded.stop_questions, 1);
  EXPECT_EQ(recorded.quit_questions, 0);
}

TEST_F(WindowRun, CloseMenuEntryAsksAndClosesWithoutARun) {
  make_window();
  window->show();
  QAction* close_entry = find<QMenu>("filemenu")->actions().last();
  quit_answer = false;
  close_entry->trigger();
  EXPECT_TRUE(window->isVisible());
  quit_answer = true;
  close_entry->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(recorded.quit_questions, 2);
}

TEST_F(WindowRun, LogPaneScrolledUpDuringARunStaysWhereTheOperatorReads) {
  pace_scale = 0.01;
  make_window();
  window->show();
  fill_fields();
  QScrollBar* scroll = find<QPlainTextEdit>("log_window")->verticalScrollBar();
  run_button()->click();
  ASSERT_TRUE(testing::wait_until([&] { return scroll->maximum() > 5; }));
  scroll->setValue(2);
  const int maximum_then = scroll->maximum();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_GT(scroll->maximum(), maximum_then) << "lines went on arriving";
  EXPECT_EQ(scroll->value(), 2);
}

TEST_F(WindowRun, EventLoopKeepsTurningWhileTheRunWorks) {
  // Pauses are real but short: the run takes about a second, spent in the run's thread.
  pace_scale = 0.03;
  make_window();
  window->show();
  fill_fields();

  QElapsedTimer clock;
  qint64 last_tick = 0;
  qint64 longest_gap = 0;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest_gap = std::max(longest_gap, now - last_tick);
    last_tick = now;
    ++ticks;
  });
  clock.start();
  timer.start();
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  const qint64 run_time = clock.elapsed();
  timer.stop();

  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_GT(run_time, 500);
  EXPECT_GT(ticks, 20);
  // A window that waited for the run would miss ticks for the whole run.
  EXPECT_LT(longest_gap, run_time / 3) << "run took " << run_time << " ms";
}

}  // namespace
}  // namespace cpe
