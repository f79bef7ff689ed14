// The dialogs the operator window opens: the quit and stop questions, the save dialog of the dump
// export and the "Show Message" box. The window calls them through WindowDialogs, so tests answer
// them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace cpe {

struct WindowDialogs {
  // "Quit?" / "Do you want to quit?"; true for Yes.
  std::function<bool(QWidget* parent)> ask_quit;
  // "Stop?" and `question` while a run is in progress; true for Yes. No is the default.
  std::function<bool(QWidget* parent, const QString& question)> ask_stop;
  // Closes an open ask_stop question (the run ended meanwhile); it answers No.
  std::function<void(QWidget* parent)> close_stop_question;
  // The path chosen in the save dialog; empty when the operator cancelled.
  std::function<QString(QWidget* parent)> choose_save_path;
  // Tells why the path chosen cannot take the dump (`reason`), before the dialog is shown again.
  std::function<void(QWidget* parent, const QString& reason)> refuse_save_path;
  // The sheet check's question before the router is cleared; true for Yes. No is the default.
  std::function<bool(QWidget* parent, const QString& question)> ask_clear_anyway;
  // An information box.
  std::function<void(QWidget* parent, const QString& title, const QString& text)> show_information;
};

// A modal message box whose text is shown as plain text, never as markup; the button pressed.
QMessageBox::StandardButton show_plain_box(
    QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button = QMessageBox::NoButton);

// The toolkit's own modal boxes and dialog.
WindowDialogs standard_dialogs();

// The save dialog of the dump export, not yet shown: titled "Select file", opening in "/",
// offering "config files (*.json)" and "all files (*.*)", adding ".json" to a name without
// suffix, suggesting "config.json". A path that cannot take the dump (save_path_problem) is
// refused with its reason in a box, and the dialog stays open.
std::unique_ptr<QFileDialog> make_save_dialog(QWidget* parent);

}  // namespace cpe
