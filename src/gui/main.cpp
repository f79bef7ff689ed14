// cpe-configurator: the operator window. With --screenshot PATH it renders the window once it is
// shown, writes it to PATH as PNG and exits, for the documentation.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <iostream>
#include <utility>

#include "gui/dark_appearance.h"
#include "gui/operator_window.h"
#include "gui/remembered_inputs.h"
#include "gui/services.h"
#include "gui/window_dialogs.h"
#include "secrets/secret_memory.h"
#include "settings/settings.h"

namespace {
constexpr int kScreenshotDelayMs = 500;
}  // namespace

int main(int argc, char** argv) {
  // Before the operator can type a password: a core dump of a run would hold it.
  if (!cpe::keep_out_of_core_dumps()) {
    std::cerr << "cpe-configurator: warning: core dumps could not be switched off\n";
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("cpe-configurator");
  cpe::apply_dark_appearance(app);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Configures a Zyxel router from a customer configuration sheet.");
  parser.addHelpOption();
  const QCommandLineOption screenshot(
      "screenshot", "Render the window once it is shown, write it to <path> (PNG) and exit.",
      "path");
  parser.addOption(screenshot);
  parser.process(app);

  cpe::Settings settings;
  try {
    settings = cpe::load_settings();
  } catch (const cpe::SettingsError& e) {
    // A run with settings other than the ones the technician wrote could configure the router
    // wrongly: refuse to start.
    std::cerr << "settings.json: " << e.what() << '\n';
    cpe::show_plain_box(QMessageBox::Critical, nullptr, "Settings",
                        QString("settings.json: ") + e.what(), QMessageBox::Ok);
    return 1;
  }

  cpe::WindowServices services = cpe::make_services(settings);
  // Read again at the start of each run: a changed file counts from the next run on.
  services.read_settings = [] { return cpe::load_settings(); };
  // The documentation's screenshot shows the first start, whatever this user typed before.
  if (!parser.isSet(screenshot)) {
    services.remembered_inputs_file = cpe::default_remembered_inputs_file().toStdString();
  }
  cpe::OperatorWindow window(std::move(services));
  window.show_fitted();

  if (parser.isSet(screenshot)) {
    const QString path = parser.value(screenshot);
    // A moment for a window manager to maximise the window and for it to lay itself out.
    QTimer::singleShot(kScreenshotDelayMs, &window, [&window, path] {
      if (!window.grab().save(path, "PNG")) {
        std::cerr << "cannot write the screenshot to " << path.toStdString() << '\n';
        QCoreApplication::exit(1);
        return;
      }
      QCoreApplication::exit(0);
    });
  }
  return app.exec();
}
