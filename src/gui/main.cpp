// cpe-configurator: the operator window. With --screenshot PATH it renders the window once it is
// shown, writes it to PATH as PNG and exits, for the documentation.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <iostream>
#include <string_view>
#include <utility>

#include "gui/dark_appearance.h"
#include "gui/operator_window.h"
#include "gui/remembered_inputs.h"
#include "gui/services.h"
#include "gui/window_dialogs.h"
#include "secrets/secret_memory.h"
#include "settings/settings.h"
#include "settings/settings_folder.h"

namespace {

// The window's options; gives the --screenshot option.
QCommandLineOption add_options(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Configures a Zyxel router from a customer configuration sheet.");
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption screenshot(
      "screenshot", "Render the window once it is shown, write it to <path> (PNG) and exit.",
      "path");
  parser.addOption(screenshot);
  return screenshot;
}

// True when the command line asks only for a text (help or version), which needs no display.
bool asks_for_text(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" ||
        arg == "--version") {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the operator can type a password: a core dump of a run would hold it.
  if (!cpe::keep_out_of_core_dumps()) {
    std::cerr << "cpe-configurator: warning: core dumps could not be switched off\n";
  }
  if (asks_for_text(argc, argv)) {
    // Without a window system: help and version also answer where there is no display.
    QCoreApplication text_only(argc, argv);
    QCoreApplication::setApplicationName("cpe-configurator");
    QCoreApplication::setApplicationVersion(CPE_VERSION);
    QCommandLineParser parser;
    add_options(parser);
    parser.process(text_only);  // prints and exits
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("cpe-configurator");
  QApplication::setApplicationVersion(CPE_VERSION);
  cpe::apply_dark_appearance(app);

  QCommandLineParser parser;
  const QCommandLineOption screenshot_option = add_options(parser);
  parser.process(app);
  const bool screenshot = parser.isSet(screenshot_option);
  const QString screenshot_path = parser.value(screenshot_option);

  cpe::Settings settings;
  const cpe::FolderEnvironment folders = cpe::process_folder_environment();
  const cpe::SettingsFolder folder = cpe::find_settings_folder(folders);
  try {
    settings = cpe::load_settings_from(folder, folders);
  } catch (const cpe::SettingsError& e) {
    // A run with settings other than the ones the technician wrote could configure the router
    // wrongly: refuse to start.
    std::cerr << e.what() << '\n';
    cpe::show_plain_box(QMessageBox::Critical, nullptr, "Settings", e.what(), QMessageBox::Ok);
    return 1;
  }

  cpe::WindowServices services = cpe::make_services(settings);
  // The documentation's screenshot shows the first start, whatever this user typed before.
  if (!screenshot) {
    services.remembered_inputs_file = cpe::default_remembered_inputs_file().toStdString();
  }
  cpe::OperatorWindow window(std::move(services));
  window.show_fitted();

  if (screenshot) {
    QTimer::singleShot(0, &window, [&window, &screenshot_path] {
      if (!window.grab().save(screenshot_path, "PNG")) {
        std::cerr << "cannot write the screenshot to " << screenshot_path.toStdString() << '\n';
        QCoreApplication::exit(1);
        return;
      }
      QCoreApplication::exit(0);
    });
  }
  return app.exec();
}
