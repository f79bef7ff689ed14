#include "gui/window_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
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

// The box's share of the screen; a text taller than half of it scrolls.
constexpr double kBoxShare = 0.8;
constexpr int kBoxTextWidth = 600;

bool fits_in_a_box(const QString& text, const QRect& room) {
  const QFontMetrics metrics(QApplication::font("QMessageBoxLabel"));
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, kBoxTextWidth, 1 << 20), Qt::TextWordWrap, text);
  return needed.height() <= room.height() / 2;
}

// A message box whose text scrolls inside it: a long text keeps the buttons on the screen.
QMessageBox::StandardButton show_scrolling_box(QMessageBox::Icon icon, QWidget* parent,
                                               const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton default_button,
                                               const QRect& room) {
  QDialog box(parent);
  box.setObjectName("scrolling_box");
  box.setWindowTitle(title);
  box.setModal(true);
  auto* layout = new QVBoxLayout(&box);
  auto* body = new QHBoxLayout;
  if (icon != QMessageBox::NoIcon) {
    auto* picture = new QLabel;
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
    if (icon == QMessageBox::Warning) kind = QStyle::SP_MessageBoxWarning;
    if (icon == QMessageBox::Critical) kind = QStyle::SP_MessageBoxCritical;
    if (icon == QMessageBox::Question) kind = QStyle::SP_MessageBoxQuestion;
    picture->setPixmap(box.style()->standardIcon(kind, nullptr, &box).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    body->addWidget(picture);
  }
  auto* shown = new QPlainTextEdit;
  shown->setObjectName("box_text");
  shown->setReadOnly(true);
  shown->setPlainText(text);  // never markup
  body->addWidget(shown, 1);
  layout->addLayout(body, 1);
  auto* row = new QDialogButtonBox(
      static_cast<QDialogButtonBox::StandardButtons>(static_cast<int>(buttons)));
  layout->addWidget(row);
  auto answer = QMessageBox::NoButton;
  QObject::connect(row, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* button) {
    answer = static_cast<QMessageBox::StandardButton>(row->standardButton(button));
    box.accept();
  });
  QPushButton* preferred =
      default_button != QMessageBox::NoButton
          ? row->button(static_cast<QDialogButtonBox::StandardButton>(default_button))
          : nullptr;
  if (!preferred && !row->buttons().isEmpty()) {
    preferred = qobject_cast<QPushButton*>(row->buttons().first());
  }
  if (preferred) {
    preferred->setDefault(true);
    preferred->setFocus();
  }
  box.resize(std::min(static_cast<int>(room.width() * kBoxShare), kBoxTextWidth + 160),
             static_cast<int>(room.height() * kBoxShare));
  box.move(room.center() - box.rect().center());
  box.exec();
  return answer;
}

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
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 600);
  if (!fits_in_a_box(text, room)) {
    return show_scrolling_box(icon, parent, title, text, buttons, default_button, room);
  }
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
