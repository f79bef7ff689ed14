// The window from the keyboard: Return and Enter on the focused button, its focus frame, the
// menus' Alt keys and Ctrl+Q.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;

class WindowKeyboard : public WindowTest {
 protected:
  void SetUp() override {
    make_window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

constexpr const char* kSheetMissing = "REQUIRED FIELD: Please provide the URL for a google sheet\n";

TEST_F(WindowKeyboard, ReturnEnterAndSpaceOnTheFocusedButtonPressIt) {
  // With the Sheet Address empty a press shows its message and starts nothing.
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Key keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                      {"Space", Qt::Key_Space, Qt::NoModifier}};
  QString expected;
  for (const Key& k : keys) {
    SCOPED_TRACE(k.name);
    run_button()->setFocus();
    ASSERT_TRUE(run_button()->hasFocus());
    QTest::keyClick(run_button(), k.key, k.modifiers);
    expected += kSheetMissing;
    EXPECT_EQ(message_pane(), expected);
  }
  // Return in an entry is typing, not a press of the button.
  entry("spage_entry")->setFocus();
  QTest::keyClick(entry("spage_entry"), Qt::Key_Return);
  EXPECT_EQ(message_pane(), expected);
  EXPECT_EQ(recorded.connects, 0);
}

TEST_F(WindowKeyboard, TheFocusedButtonShowsAFrame) {
  entry("spage_entry")->setFocus();
  ASSERT_FALSE(run_button()->hasFocus());
  const QImage plain = run_button()->grab().toImage();
  run_button()->setFocus();
  ASSERT_TRUE(run_button()->hasFocus());
  const QImage focused = run_button()->grab().toImage();
  ASSERT_EQ(plain.size(), focused.size());

  // A frame, not a shade: at least two pixel rings of the border change, to a light colour.
  int changed_light = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixel(x, y) != focused.pixel(x, y) && qGray(focused.pixel(x, y)) > 200) {
        ++changed_light;
      }
    }
  }
  EXPECT_GT(changed_light, 2 * (plain.width() + plain.height()));
}

TEST_F(WindowKeyboard, AltFAndAltPOpenTheMenusAndCtrlQAsksToQuit) {
  for (const char* name : {"filemenu", "actionmenu"}) {
    SCOPED_TRACE(name);
    auto* menu = find<QMenu>(name);
    const Qt::Key key = std::string(name) == "filemenu" ? Qt::Key_F : Qt::Key_P;
    QTest::keyClick(window.get(), key, Qt::AltModifier);
    EXPECT_TRUE(testing::wait_until([menu] { return menu->isVisible(); }, 2000));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(testing::wait_until([menu] { return !menu->isVisible(); }, 2000));
  }

  quit_answer = false;
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(recorded.quit_questions, 1);
  EXPECT_TRUE(window->isVisible());
  quit_answer = true;
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(recorded.quit_questions, 2);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace cpe
