// The window opened on laptop and desktop screens: on one that cannot show its default size
// (1366 x 768 is wide enough but too low) it opens maximised and wholly on the screen, on a larger
// one at 1200 x 900. The screens are the offscreen platform's, configured by main() below, so the
// program runs in a process of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "gui/operator_window.h"
#include "window_fixture.h"

namespace cpe {
namespace {

struct ScreenCase {
  QSize size;
  bool maximised;
};

// Side by side, in this order, as main() configures them.
const std::vector<ScreenCase> kScreens = {
    {{1366, 768}, true}, {{1920, 1080}, false}, {{1100, 1000}, true}, {{1200, 900}, false}};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.size.width() << "x" << c.size.height();
}

QScreen* screen_of_size(QSize size) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->geometry().size() == size) return screen;
  }
  return nullptr;
}

class WindowOnAScreen : public testing::WindowTest,
                        public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WindowOnAScreen, OpensMaximisedOnlyWhereTheDefaultSizeDoesNotFit) {
  const ScreenCase c = GetParam();
  QScreen* screen = screen_of_size(c.size);
  if (screen == nullptr) GTEST_SKIP() << "the platform gave no screen of this size";
  OperatorWindow& w = make_window();
  w.setScreen(screen);
  w.move(screen->availableGeometry().topLeft());
  ASSERT_EQ(w.screen(), screen);
  w.show_fitted();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.isMaximized(), c.maximised);
  const QRect room = screen->availableGeometry();
  if (c.maximised) {
    EXPECT_TRUE(testing::wait_until([&] { return room.contains(w.frameGeometry()); }))
        << "the window stands at " << w.frameGeometry().width() << "x" << w.frameGeometry().height()
        << " on a " << room.width() << "x" << room.height() << " screen";
  } else {
    EXPECT_EQ(w.size(), QSize(kWindowWidth, kWindowHeight));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnAScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                           return std::to_string(info.param.size.width()) + "x" +
                                  std::to_string(info.param.size.height());
                         });

}  // namespace
}  // namespace cpe

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The offscreen platform's screens, described in a file of the process's own.
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() /
      ("cpe_window_screens_" + std::to_string(::getpid()) + ".json");
  {
    std::ofstream out(config);
    out << "{\"screens\": [";
    int x = 0;
    for (std::size_t i = 0; i < cpe::kScreens.size(); ++i) {
      const QSize size = cpe::kScreens[i].size;
      out << (i ? ", " : "") << "{\"name\": \"screen" << i << "\", \"x\": " << x
          << ", \"y\": 0, \"width\": " << size.width() << ", \"height\": " << size.height()
          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}";
      x += size.width();
    }
    out << "]}\n";
  }
  const std::string platform = "offscreen:configfile=" + config.string();
  qputenv("QT_QPA_PLATFORM", platform.c_str());
  int status = 0;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    status = RUN_ALL_TESTS();
  }
  std::filesystem::remove(config);
  return status;
}
