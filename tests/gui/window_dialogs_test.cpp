// The window's own dialogs: the quit question, the save dialog of the dump export and "Show
// Message".
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;

// Calls `answer` with the first modal dialog of type D that appears.
template <typename D>
void when_shown(std::function<void(D*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      answer(dialog);
    }
  });
  poll->start(5);
}

TEST(SaveDialog, OffersJsonFilesFromTheRootWithConfigJsonSuggested) {
  const std::unique_ptr<QFileDialog> dialog = make_save_dialog(nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Select file");
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->directory().absolutePath(), "/");
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"config files (*.json)", "all files (*.*)"}));
  EXPECT_EQ(dialog->defaultSuffix(), "json");
  EXPECT_EQ(dialog->selectedFiles(), QStringList{"/config.json"});
}

TEST(SaveDialog, CancelGivesEmptyTextAndAcceptGivesTheChosenPath) {
  const WindowDialogs dialogs = standard_dialogs();
  when_shown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(dialogs.choose_save_path(nullptr), "");

  // Accepting the suggestion as it stands (an existing file would bring up the overwrite question).
  if (QFileInfo::exists("/config.json")) GTEST_SKIP() << "/config.json exists";
  // Where "/" takes no new file the dialog refuses its own suggestion (tested below).
  if (::access("/", W_OK | X_OK) != 0) GTEST_SKIP() << "/ is not writable";
  when_shown<QFileDialog>([](QFileDialog* dialog) {
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog checks the name, then accepts
  });
  EXPECT_EQ(dialogs.choose_save_path(nullptr), "/config.json");
}

TEST(SaveDialog, APathThatCannotTakeTheDumpIsRefusedInTheDialogWhichStaysOpen) {
  const WindowDialogs dialogs = standard_dialogs();
  const QString good = QDir::tempPath() + "/cpe-save-dialog-" +
                       QString::number(QCoreApplication::applicationPid()) + ".json";
  const QString not_a_folder = good + ".file";
  QFile(not_a_folder).open(QIODevice::WriteOnly);
  QStringList refusals;
  bool open_after_refusal = false;
  when_shown<QFileDialog>([&](QFileDialog* dialog) {
    for (const QString& bad : {QString("/nonexistent-dir/x.json"), not_a_folder + "/x.json"}) {
      when_shown<QMessageBox>([&](QMessageBox* box) {
        refusals << box->text();
        box->button(QMessageBox::Ok)->click();
      });
      // Typed, as the operator does (selectFile would change the folder shown, in the background).
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(bad);
      static_cast<QDialog*>(dialog)->accept();  // shows the refusal, which the test answers
    }
    open_after_refusal = dialog->isVisible();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(good);
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(dialogs.choose_save_path(nullptr), good);
  EXPECT_TRUE(open_after_refusal);
  QFile::remove(not_a_folder);
  ASSERT_EQ(refusals.size(), 2);
  EXPECT_EQ(refusals[0],
            "The dump cannot be saved there: the folder to save in does not exist: "
            "/nonexistent-dir\n\nChoose another file, or Cancel to go on without saving the "
            "dump.");
  EXPECT_EQ(
      refusals[1],
      "The dump cannot be saved there: the folder to save in is not a folder: " + not_a_folder +
          "\n\nChoose another file, or Cancel to go on without saving the dump.");
  EXPECT_FALSE(QFileInfo::exists(good)) << "the dialog writes nothing";
}

TEST(QuitQuestion, AsksDoYouWantToQuitWithYesAndNo) {
  const WindowDialogs dialogs = standard_dialogs();
  QString title, text;
  when_shown<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(dialogs.ask_quit(nullptr));
  EXPECT_EQ(title, "Quit?");
  EXPECT_EQ(text, "Do you want to quit?");

  when_shown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(dialogs.ask_quit(nullptr));
}

TEST(StopQuestion, EnterAnswersNoAndOnlyYesStops) {
  const WindowDialogs dialogs = standard_dialogs();
  QString title, text;
  when_shown<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    // Enter, as a technician who expects the idle quit question would press it.
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_FALSE(dialogs.ask_stop(nullptr, kStopQuestion));
  EXPECT_EQ(title, "Stop?");
  EXPECT_EQ(text, "Stop the run? The router has been cleared and is only partly configured.");

  when_shown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(dialogs.ask_stop(nullptr, kStopQuestion));
}

TEST(MessageBoxes, ShowRouterAndSheetTextAsPlainTextNeverAsMarkup) {
  const WindowDialogs dialogs = standard_dialogs();
  const QString answer = "cfg x<h2 style='color:green'>All 13 sections configured</h2>";
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
  when_shown<QMessageBox>([&](QMessageBox* box) {
    format = box->textFormat();
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  dialogs.show_information(nullptr, "Message", answer);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, answer);

  when_shown<QMessageBox>([&](QMessageBox* box) {
    format = box->textFormat();
    box->button(QMessageBox::No)->click();
  });
  dialogs.ask_quit(nullptr);
  EXPECT_EQ(format, Qt::PlainText);
}

// The message pane after many runs: a text far taller than the screen scrolls inside its box,
// whose buttons stay on the screen and answer as a message box's do.
TEST(MessageBoxes, ALongTextScrollsInsideABoxThatFitsTheScreen) {
  QString text;
  for (int i = 0; i < 400; ++i) text += QString("Run %1: <b>line</b>\n").arg(i);
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  for (const auto& [buttons, pressed] :
       {std::pair{QMessageBox::StandardButtons(QMessageBox::Ok), QMessageBox::Ok},
        std::pair{QMessageBox::Yes | QMessageBox::No, QMessageBox::No}}) {
    QRect box_at;
    QRect button_at;
    int scroll_range = 0;
    QString shown;
    when_shown<QDialog>([&, pressed = pressed](QDialog* box) {
      box_at = box->frameGeometry();
      auto* row = box->findChild<QDialogButtonBox*>();
      QPushButton* button = row->button(static_cast<QDialogButtonBox::StandardButton>(pressed));
      button_at = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
      auto* pane = box->findChild<QPlainTextEdit*>("box_text");
      scroll_range = pane->verticalScrollBar()->maximum();
      shown = pane->toPlainText();
      button->click();
    });
    EXPECT_EQ(show_plain_box(QMessageBox::Information, nullptr, "Message", text, buttons), pressed);
    EXPECT_TRUE(room.contains(box_at)) << box_at.height() << " in " << room.height();
    EXPECT_TRUE(room.contains(button_at));
    EXPECT_GT(scroll_range, 0);
    EXPECT_EQ(shown.toStdString(), text.toStdString());  // the text as it is, no markup
  }

  // A short text keeps the toolkit's own box.
  bool plain_box = false;
  when_shown<QDialog>([&](QDialog* box) {
    plain_box = qobject_cast<QMessageBox*>(box) != nullptr;
    box->reject();
  });
  show_plain_box(QMessageBox::Information, nullptr, "Message", "one line", QMessageBox::Ok);
  EXPECT_TRUE(plain_box);
}

TEST_F(WindowTest, WindowManagerCloseGoesThroughTheRealQuitQuestion) {
  window = std::make_unique<OperatorWindow>(services(), standard_dialogs());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  when_shown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  when_shown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, ShowMessageWritesThePaneToTheConsoleWhenTheBoxIsNotTicked) {
  make_window();
  window->insert_message(Pane::message, "REQUIRED FIELD: Port must be set");
  window->insert_message(Pane::message,
                         "Successfully finished with ZyCLI \n SSH Connection Closed");
  window->insert_message(Pane::log, "cfg lan edit");
  QAction* show_entry = find<QMenu>("actionmenu")->actions().at(0);

  show_entry->trigger();
  EXPECT_EQ(console.str(),
            "REQUIRED FIELD: Port must be set\n"
            "Successfully finished with ZyCLI \n SSH Connection Closed\n");
  EXPECT_TRUE(information.isEmpty());

  console.str("");
  find<QCheckBox>("check_userfix")->setChecked(true);
  show_entry->trigger();
  EXPECT_EQ(information,
            QStringList{"Message: REQUIRED FIELD: Port must be set\n"
                        "Successfully finished with ZyCLI \n SSH Connection Closed\n"});
  EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace cpe
