// The window tests need a QApplication; they draw offscreen, so no display is needed.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/dark_appearance.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Tests close windows and go on; the application must not quit with them.
  QApplication::setQuitOnLastWindowClosed(false);
  cpe::apply_dark_appearance(app);
  return RUN_ALL_TESTS();
}
