// Window runs in the history of visits: a run of the window is one commit with its record (in
// the report form of `cpe-configure run --report`) and both dumps, without the password; the
// message pane names the diff of the run; runs that end go into the same history one after the
// other; a history that cannot be written is a warning in the pane and changes no outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <fstream>
#include <nlohmann/json.hpp>

#include "gui/history_recording.h"
#include "history/history_store.h"
#include "history/run_files.h"
#include "support/history_repository.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::WindowTest;
namespace fs = std::filesystem;

constexpr const char* kPassword = "w1ndow-Pa55-77";

class WindowHistoryRun : public WindowTest {
 protected:
  fs::path history_dir() const { return fs::path(folder) / "history"; }

  void make_recording_window(const std::string& dir) {
    WindowServices s = services();
    s.settings.history_dir = dir;
    s.record_run = window_history_recording();
    window = std::make_unique<OperatorWindow>(std::move(s), dialogs());
    entry("raddress_entry")->setText("127.0.0.1");
    entry("rpw_entry")->setText(kPassword);
    fill_sheet_address();
  }

  // The runs the history holds, once `count` are there (or after 20 s).
  std::vector<StoredRun> runs_once_there(std::size_t count) {
    std::vector<StoredRun> runs;
    testing::wait_until(
        [&] {
          if (const auto store = HistoryStore::open_existing(history_dir())) runs = store->runs();
          return runs.size() >= count;
        },
        20000);
    return runs;
  }
};

TEST_F(WindowHistoryRun, AWindowRunIsOneCommitWithItsRecordAndBothDumps) {
  make_recording_window(history_dir().string());
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  ASSERT_EQ(window->last_result()->outcome, RunOutcome::completed);

  const std::vector<StoredRun> runs = runs_once_there(1);
  ASSERT_EQ(runs.size(), 1u);
  const std::string run_id = window->last_result()->run_id;
  EXPECT_EQ(runs[0].run_id, run_id);
  const auto record = nlohmann::json::parse(runs[0].run_json);
  EXPECT_EQ(record["run_id"], run_id);
  EXPECT_EQ(record["outcome"], "completed");
  EXPECT_EQ(record["exit_status"], 0);
  EXPECT_EQ(record["router"], "127.0.0.1");
  EXPECT_EQ(record["router_state"], "configured");
  EXPECT_EQ(record["sheet"], "doc-id");
  EXPECT_EQ(record["host_key"], "SHA256:abc");
  EXPECT_EQ(record["before_dump"], "before.json");
  EXPECT_EQ(record["after_dump"], "after.json");
  EXPECT_TRUE(record.contains("report_format"));
  EXPECT_TRUE(record.contains("os_user"));
  EXPECT_FALSE(record.contains("line")) << "a window run has no jobs file";

  const auto folder_of_run = HistoryStore::open_existing(history_dir())->find_run(run_id);
  ASSERT_TRUE(folder_of_run);
  for (const std::string_view name : {kRunJsonName, kBeforeDumpName, kAfterDumpName}) {
    EXPECT_NE(folder_of_run->file(name), nullptr) << name;
  }
  // The password is nowhere in the history, in no object.
  for (const std::string& object : testing::every_object(history_dir())) {
    EXPECT_THAT(object, Not(HasSubstr(kPassword)));
  }
  // The message pane names the comparison of the run's two dumps.
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("The router's dump changed: 0 changed, 0 added, 0 removed "
                        "(cpe-configure diff " +
                        run_id + ")"));

  // The next run of the window goes into the same history, on top.
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  const std::vector<StoredRun> both = runs_once_there(2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(testing::branch_history(history_dir(), both[0].branch).commits, 2);
}

TEST_F(WindowHistoryRun, AHistoryThatCannotBeWrittenIsAWarningAndTheRunStandsAsItEnded) {
  // A file where the history's folder should be.
  const fs::path blocked = fs::path(folder) / "not-a-folder";
  std::ofstream(blocked) << "in the way\n";
  make_recording_window(blocked.string());
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_TRUE(
      testing::wait_until([&] { return message_pane().contains("History not recorded: "); }, 20000))
      << message_pane().toStdString();
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Finished");
  std::ifstream still(blocked);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), {}), "in the way\n");
}

TEST_F(WindowHistoryRun, WithoutAHistoryNothingIsRecordedAndNoDiffIsNamed) {
  make_recording_window("");
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_THAT(message_pane().toStdString(), Not(HasSubstr("cpe-configure diff")));
  EXPECT_FALSE(fs::exists(history_dir()));
}

}  // namespace
}  // namespace cpe
