#include "gui/window_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace cpe {

std::unique_ptr<QFileDialog> make_save_dialog(QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, "Select file", "/");
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters({"config files (*.json)", "all files (*.*)"});
  dialog->setDefaultSuffix("json");
  dialog->selectFile("config.json");
  return dialog;
}

WindowDialogs standard_dialogs() {
  WindowDialogs dialogs;
  dialogs.ask_quit = [](QWidget* parent) {
    return QMessageBox::question(parent, "Quit?", "Do you want to quit?",
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  dialogs.choose_save_path = [](QWidget* parent) -> QString {
    const std::unique_ptr<QFileDialog> dialog = make_save_dialog(parent);
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.first();
  };
  dialogs.show_information = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
  };
  return dialogs;
}

}  // namespace cpe
