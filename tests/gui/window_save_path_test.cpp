// The save dialog of the dump export refuses a path that cannot take the dump and asks again,
// before anything is written; the run waits for the answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "run/configuration_run.h"
#include "window_fixture.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::WindowTest;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowSavePath : public WindowTest {
 protected:
  void run() {
    make_window();
    entry("raddress_entry")->setText("127.0.0.1");
    fill_sheet_address();
    run_button()->click();
    ASSERT_TRUE(wait_for_run_end());
  }
};

TEST_F(WindowSavePath, BadPathsAreRefusedWithTheirReasonUntilOneCanTakeTheDump) {
  std::ofstream(folder + "/a-file") << "x";
  fs::create_directories(folder + "/read-only");
  fs::permissions(folder + "/read-only", fs::perms::owner_read | fs::perms::owner_exec);
  struct Bad {
    std::string path;
    std::string reason;
  };
  std::vector<Bad> bad = {
      {folder, "the save path names a folder, not a file: " + folder},
      {folder + "/sub/", "the save path names a folder, not a file: " + folder + "/sub/"},
      {"/nonexistent-dir/x.json", "the folder to save in does not exist: /nonexistent-dir"},
      {folder + "/a-file/x.json", "the folder to save in is not a folder: " + folder + "/a-file"},
  };
  // The owner of everything writes in a read-only folder all the same.
  if (::geteuid() != 0) {
    bad.push_back({folder + "/read-only/x.json", "cannot write in the folder to save in: " +
                                                     folder + "/read-only: Permission denied"});
  }
  for (const Bad& b : bad) save_answers << QString::fromStdString(b.path);
  const std::string good = folder + "/dumps/config.json";
  fs::create_directories(folder + "/dumps");
  save_answers << QString::fromStdString(good);

  run();
  fs::permissions(folder + "/read-only", fs::perms::owner_all);
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  ASSERT_EQ(save_refusals.size(), static_cast<qsizetype>(bad.size()));
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(save_refusals[static_cast<qsizetype>(i)].toStdString(), bad[i].reason);
  }
  EXPECT_EQ(recorded.save_dialogs, static_cast<int>(bad.size()) + 1);
  EXPECT_TRUE(fs::exists(good));
  EXPECT_FALSE(fs::exists("/nonexistent-dir"));
  EXPECT_THAT(message_pane().toStdString(), HasSubstr("ROM-D dump saved to " + good + "\n"));
  // The dump was fetched once before clearing and once for the export, after the answer.
  EXPECT_EQ(std::count(recorded.events.begin(), recorded.events.end(), "exec zycli cfgdump romd"),
            2);
}

// The file the run reads, the settings' files, a link in a folder others may write and a FIFO
// without a reader are refused with their reason, and the dialog asks again; none is touched.
TEST_F(WindowSavePath, AFileOfTheRunALinkNotFollowedAndAFifoWithoutAReaderAreAskedAgain) {
  const std::string sheet = folder + "/sheet.csv";
  std::ofstream(sheet) << "a,b,c\n";
  std::ofstream(folder + "/settings.json") << "{}";
  fs::create_directories(folder + "/open");
  fs::permissions(folder + "/open", fs::perms::all);
  fs::create_symlink(folder + "/config.json", folder + "/open/link.json");
  ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
  const std::vector<std::pair<std::string, std::string>> bad = {
      {sheet, sheet + " is also the sheet; choose another file"},
      {folder + "/settings.json",
       folder + "/settings.json is also the settings file; choose another file"},
      {folder + "/token.json",
       folder + "/token.json is also the Google sign-in token; choose another file"},
      {folder + "/open/link.json", folder + "/open/link.json is a link the tool will not follow"},
      {folder + "/pipe", folder + "/pipe is a FIFO that no program reads; start its reader "
                                  "first, or choose another file"},
  };
  for (const auto& [path, reason] : bad) save_answers << QString::fromStdString(path);
  WindowServices with_files = services();
  with_files.settings.folder = folder;
  with_files.settings.file = folder + "/settings.json";
  window = std::make_unique<OperatorWindow>(std::move(with_files), dialogs());
  entry("raddress_entry")->setText("127.0.0.1");
  fill_sheet_address(QString::fromStdString(sheet));
  run_button()->click();
  ASSERT_TRUE(wait_for_run_end());

  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  ASSERT_EQ(save_refusals.size(), static_cast<qsizetype>(bad.size()));
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(save_refusals[static_cast<qsizetype>(i)].toStdString(), bad[i].second);
  }
  EXPECT_EQ(recorded.save_dialogs, static_cast<int>(bad.size()) + 1);
  EXPECT_TRUE(fs::exists(folder + "/config.json"));  // the answer after them
  EXPECT_EQ(read_text(sheet), "a,b,c\n");
  EXPECT_EQ(read_text(folder + "/settings.json"), "{}");
  EXPECT_FALSE(fs::exists(folder + "/token.json"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder + "/open/link.json")));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder + "/pipe")));
}

TEST_F(WindowSavePath, CancelAfterARefusalGoesOnWithoutTheDump) {
  save_answers << "/nonexistent-dir/x.json"
               << "";
  run();
  EXPECT_EQ(save_refusals.size(), 1);
  EXPECT_EQ(recorded.save_dialogs, 2);
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("ROM-D dump not saved: no file was chosen\n"));
  EXPECT_THAT(message_pane().toStdString(), ::testing::Not(HasSubstr("Run stopped")));
}

// A path that passes the dialog but cannot be written (here under /proc, which takes no new
// file even from root) keeps the dump: the reason is told, the dialog opens again, and the next
// path takes it. Cancelling then ends the run without it, saying why.
TEST_F(WindowSavePath, AFailedWriteAsksAgainAndTheDumpIsSavedAfterAll) {
  const std::string unwritable = "/proc/cpe-config.json";
  const std::string good = folder + "/config.json";
  save_answers << QString::fromStdString(unwritable) << QString::fromStdString(good);
  run();
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::completed);
  ASSERT_EQ(save_refusals.size(), 1);
  EXPECT_THAT(save_refusals[0].toStdString(),
              ::testing::StartsWith("ROM-D dump not saved: cannot write " + unwritable));
  EXPECT_EQ(recorded.save_dialogs, 2);
  EXPECT_TRUE(fs::exists(good));
  EXPECT_THAT(message_pane().toStdString(), HasSubstr("ROM-D dump saved to " + good + "\n"));
  // Once before clearing, once for the export: a failed write does not fetch it again.
  EXPECT_EQ(std::count(recorded.events.begin(), recorded.events.end(), "exec zycli cfgdump romd"),
            2);
}

TEST_F(WindowSavePath, CancelAfterAFailedWriteEndsTheRunConfiguredWithoutTheDump) {
  save_answers << "/proc/cpe-config.json"
               << "";
  run();
  EXPECT_EQ(save_refusals.size(), 1);
  EXPECT_EQ(window->last_result()->outcome, RunOutcome::failed);
  EXPECT_EQ(window->last_result()->router_state, RouterState::configured);
  EXPECT_THAT(message_pane().toStdString(),
              HasSubstr("Run stopped: the ROM-D dump was not saved: cannot write "));
  EXPECT_THAT(message_pane().toStdString(), ::testing::Not(HasSubstr("partly configured")));
}

TEST(SavePathRefusal, TheBoxNamesTheReasonAsPlainText) {
  const WindowDialogs dialogs = standard_dialogs();
  QString title, text;
  Qt::TextFormat format = Qt::AutoText;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&, poll] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      title = box->windowTitle();
      text = box->text();
      format = box->textFormat();
      box->button(QMessageBox::Ok)->click();
    }
  });
  poll->start(5);
  dialogs.refuse_save_path(nullptr, "the folder to save in does not exist: /<b>x</b>");
  EXPECT_EQ(title, "Select file");
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(text,
            "The dump cannot be saved there: the folder to save in does not exist: /<b>x</b>\n\n"
            "Choose another file, or Cancel to go on without saving the dump.");
}

}  // namespace
}  // namespace cpe
