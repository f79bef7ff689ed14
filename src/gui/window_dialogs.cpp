#include "gui/window_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <optional>
#include <string>

#include "run/preflight.h"

namespace cpe {
namespace {

void refuse(QWidget* parent, const QString& reason) {
  show_plain_box(QMessageBox::Warning, parent, "Select file",
                 "The dump cannot be saved there: " + reason +
                     "\n\nChoose another file, or Cancel to go on without saving the dump.",
                 QMessageBox::Ok);
}

// Qt's own save dialog, which keeps itself open, where the operator is, for a path that cannot
// take the dump. (A platform's native dialog does not come here; the window checks the path it
// gives as well.)
class SaveDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    // A folder that exists is opened by the dialog itself.
    if (!files.isEmpty() && !QFileInfo(files.first()).isDir()) {
      if (const std::optional<std::string> problem =
              save_path_problem(files.first().toStdString())) {
        refuse(this, QString::fromStdString(*problem));
        return;
      }
    }
    QFileDialog::accept();
  }
};

}  // namespace

std::unique_ptr<QFileDialog> make_save_dialog(QWidget* parent) {
  std::unique_ptr<QFileDialog> dialog = std::make_unique<SaveDialog>(parent, "Select file", "/");
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters({"config files (*.json)", "all files (*.*)"});
  dialog->setDefaultSuffix("json");
  dialog->selectFile("config.json");
  return dialog;
}

QMessageBox::StandardButton show_plain_box(QMessageBox::Icon icon, QWidget* parent,
                                           const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton default_button) {
  QMessageBox box(icon, title, text, buttons, parent);
  // Texts in these boxes come from routers and sheets too: never read as markup.
  box.setTextFormat(Qt::PlainText);
  if (default_button != QMessageBox::NoButton) box.setDefaultButton(default_button);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

WindowDialogs standard_dialogs() {
  WindowDialogs dialogs;
  dialogs.ask_quit = [](QWidget* parent) {
    return show_plain_box(QMessageBox::Question, parent, "Quit?", "Do you want to quit?",
                          QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  dialogs.ask_stop = [](QWidget* parent, const QString& question) {
    return show_plain_box(QMessageBox::Warning, parent, "Stop?", question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
  dialogs.close_stop_question = [](QWidget* parent) {
    if (!parent) return;
    for (QMessageBox* box : parent->findChildren<QMessageBox*>()) {
      if (box->isVisible() && box->windowTitle() == "Stop?") box->done(QMessageBox::No);
    }
  };
  dialogs.ask_clear_anyway = [](QWidget* parent, const QString& question) {
    return show_plain_box(QMessageBox::Warning, parent, "Sheet check", question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
  dialogs.choose_save_path = [](QWidget* parent) -> QString {
    const std::unique_ptr<QFileDialog> dialog = make_save_dialog(parent);
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.first();
  };
  dialogs.refuse_save_path = refuse;
  dialogs.show_information = [](QWidget* parent, const QString& title, const QString& text) {
    show_plain_box(QMessageBox::Information, parent, title, text, QMessageBox::Ok);
  };
  return dialogs;
}

}  // namespace cpe
