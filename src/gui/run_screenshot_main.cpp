// window-run-screenshot: the operator window in the middle of a run, for the documentation. It
// fills the window's fields, presses "Run Configurator", waits until the run configures section
// --section, scrolls the window to its button, writes the window as PNG, then stops the run (the
// stop question answered Yes) and ends once the run has. The router is whatever listens at
// 127.0.0.1:--port (make screenshot starts zyxel-emulator); its password comes from the
// environment variable --password-env, never from the command line.
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "gui/dark_appearance.h"
#include "gui/operator_window.h"
#include "gui/services.h"
#include "gui/window_dialogs.h"
#include "secrets/secret_memory.h"
#include "settings/number_ranges.h"
#include "settings/settings.h"

namespace {

int fail(const std::string& why) {
  std::cerr << "window-run-screenshot: " << why << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!cpe::keep_out_of_core_dumps()) {
    std::cerr << "window-run-screenshot: warning: core dumps could not be switched off\n";
  }
  QApplication app(argc, argv);
  cpe::apply_dark_appearance(app);

  QCommandLineParser parser;
  parser.setApplicationDescription("The operator window in the middle of a run, as PNG.");
  parser.addHelpOption();
  const QCommandLineOption port_option("port", "The router's SSH port on 127.0.0.1.", "port");
  const QCommandLineOption sheet_option("sheet", "The sheet, a .csv file.", "path");
  const QCommandLineOption out_option("out", "Where to write the PNG.", "path");
  const QCommandLineOption password_option(
      "password-env", "The environment variable holding the router's password.", "name");
  const QCommandLineOption size_option("size", "The window's size.", "WxH", "1366x700");
  const QCommandLineOption section_option("section", "The section (1 to 13) to show.", "n", "7");
  const QCommandLineOption pace_option("pace", "The router's pacing, scaled.", "scale", "0.2");
  for (const QCommandLineOption& option : {port_option, sheet_option, out_option, password_option,
                                           size_option, section_option, pace_option}) {
    parser.addOption(option);
  }
  parser.process(app);
  for (const QCommandLineOption& option :
       {port_option, sheet_option, out_option, password_option}) {
    if (!parser.isSet(option))
      return fail("--" + option.names().first().toStdString() + " is needed");
  }
  const QStringList size = parser.value(size_option).split('x');
  bool width_ok = false;
  bool height_ok = false;
  const int width = size.value(0).toInt(&width_ok);
  const int height = size.value(1).toInt(&height_ok);
  if (size.size() != 2 || !width_ok || !height_ok) return fail("--size is WIDTHxHEIGHT");
  bool section_ok = false;
  const int section = parser.value(section_option).toInt(&section_ok);
  if (!section_ok || section < 1 || section > cpe::kRunSections) {
    return fail("--section is a number from 1 to 13");
  }
  bool pace_ok = false;
  const double pace = parser.value(pace_option).toDouble(&pace_ok);
  if (!pace_ok || !cpe::in_range(cpe::kPaceScaleRange, pace)) {
    return fail("--pace: " + cpe::option_range_problem(cpe::kPaceScaleRange,
                                                       parser.value(pace_option).toStdString()));
  }
  const char* password = std::getenv(parser.value(password_option).toLocal8Bit().constData());
  if (!password) return fail("$" + parser.value(password_option).toStdString() + " is not set");

  cpe::Settings settings;
  settings.pace_scale = pace;
  settings.transcript_dir.clear();
  cpe::WindowServices services = cpe::make_services(settings);
  std::ostringstream console;  // the run's diagnostics are not part of the picture
  services.console = &console;
  cpe::WindowDialogs dialogs = cpe::standard_dialogs();
  dialogs.ask_stop = [](QWidget*, const QString&) { return true; };
  dialogs.ask_quit = [](QWidget*) { return true; };

  cpe::OperatorWindow window(services, dialogs);
  window.resize(width, height);
  window.show();
  const auto type = [&window](const char* entry, const QString& text) {
    window.findChild<QLineEdit*>(entry)->setText(text);
  };
  type("raddress_entry", "127.0.0.1");
  type("rport_entry", parser.value(port_option));
  type("rpw_entry", QString::fromLocal8Bit(password));
  type("saddress_entry", parser.value(sheet_option));

  int status = 0;
  bool shot = false;
  const QString out = parser.value(out_option);
  const QString wanted = QString("%1/%2 ").arg(section).arg(cpe::kRunSections);
  QObject::connect(&window, &cpe::OperatorWindow::progress_text_changed, [&](const QString& text) {
    if (shot || !text.startsWith(wanted)) return;
    shot = true;
    // A moment into the section, so its first commands are in the log pane.
    QTimer::singleShot(400, &window, [&] {
      auto* scroll = window.findChild<QScrollArea*>("frame_scroll");
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      if (!window.grab().save(out, "PNG")) {
        std::cerr << "window-run-screenshot: cannot write " << out.toStdString() << '\n';
        status = 1;
      }
      window.close();  // stops the run; the window closes when it has ended
    });
  });
  QObject::connect(&window, &cpe::OperatorWindow::run_finished, [&] {
    if (shot) return;
    std::cerr << "window-run-screenshot: the run ended before section " << section << ":\n"
              << console.str();
    status = 1;
    QCoreApplication::exit(1);
  });
  QTimer::singleShot(120000, &window, [&] {
    std::cerr << "window-run-screenshot: no section " << section << " within two minutes\n";
    status = 1;
    QCoreApplication::exit(1);
  });
  window.findChild<QPushButton*>("run_button")->click();
  const int loop = app.exec();
  return status != 0 ? status : loop;
}
