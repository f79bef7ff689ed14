// The window as it opens: texts, defaults, fonts, colours, sizes, menus, tooltips and the
// placement of its frames.
#include <QtTest/qtestspontaneevent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/models.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;
using testing::WindowTest;

QStringList texts(const QList<QAction*>& actions) {
  QStringList result;
  for (const QAction* action : actions) result << action->text();
  return result;
}

// Each widget of a frame in its top-to-bottom order: a label by its text, others by name.
std::vector<std::string> stacked(const QWidget* frame) {
  std::vector<std::string> result;
  const QLayout* layout = frame->layout();
  for (int i = 0; i < layout->count(); ++i) {
    const QWidget* widget = layout->itemAt(i)->widget();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      result.push_back("label " + label->text().toStdString());
    } else {
      result.push_back(widget->objectName().toStdString());
    }
  }
  return result;
}

using WindowLayout = WindowTest;

TEST_F(WindowLayout, TitleSizeAndMenus) {
  OperatorWindow& w = make_window();
  EXPECT_EQ(w.windowTitle(), "Trivane Quessel Configurator V.0.5 - Dornvik");
  EXPECT_EQ(w.size(), QSize(1200, 900));

  QMenuBar* menubar = find<QMenuBar>("menubar");
  // "&": Alt+F and Alt+P open them.
  EXPECT_EQ(texts(menubar->actions()), (QStringList{"&File", "&Preferences"}));
  QMenu* filemenu = find<QMenu>("filemenu");
  QMenu* actionmenu = find<QMenu>("actionmenu");
  EXPECT_EQ(texts(filemenu->actions()), (QStringList{"&Check Sheet", "C&lose"}));
  EXPECT_EQ(texts(actionmenu->actions()), QStringList{"Show &Message"});
  EXPECT_FALSE(filemenu->isTearOffEnabled());
  EXPECT_FALSE(actionmenu->isTearOffEnabled());
}

TEST_F(WindowLayout, LeftFrameStacksTheFieldsInTheirOrder) {
  make_window();
  EXPECT_THAT(
      stacked(find<QWidget>("left_frame")),
      ElementsAre("label Best Practice Version", "defpractice", "label CPE Device", "defbox",
                  "label Router Address", "raddress_entry", "label Router User", "ruser_entry",
                  "label Router Password", "rpw_entry", "label Router Port", "rport_entry",
                  "label Sheet Address", "saddress_entry", "label Sheet Page", "spage_entry",
                  "check_userfix", "run_button", "progress_bar"));
  EXPECT_THAT(stacked(find<QWidget>("right_frame")), ElementsAre("log_window", "message_window"));

  const QLayout* layout = find<QWidget>("left_frame")->layout();
  EXPECT_EQ(layout->contentsMargins(), QMargins(10, 10, 10, 10));
  EXPECT_EQ(layout->spacing(), 20);
  for (int i = 0; i < layout->count(); ++i) {
    EXPECT_EQ(layout->itemAt(i)->alignment(), Qt::AlignHCenter) << i;
  }
}

TEST_F(WindowLayout, OptionMenusOfferTheTemplatesAndDevicesWithTheFirstChosen) {
  make_window();
  const auto items = [](QComboBox* menu) {
    QStringList result;
    for (int i = 0; i < menu->count(); ++i) result << menu->itemText(i);
    return result;
  };
  QComboBox* defpractice = find<QComboBox>("defpractice");
  QComboBox* defbox = find<QComboBox>("defbox");
  EXPECT_EQ(items(defpractice), (QStringList{"Best Practice V4", "Best Practice V3"}));
  EXPECT_EQ(defpractice->currentText(), "Best Practice V4");
  // The three models the window has always offered, first and in this order; a model added to
  // the device table follows them.
  QStringList devices{"Zyxel AX 7501", "Zyxel EX 5601-T0", "Zyxel WX 5600"};
  for (std::size_t i = 3; i < kDeviceProfiles.size(); ++i) {
    devices << QString::fromUtf8(kDeviceProfiles[i].name.data(),
                                 static_cast<qsizetype>(kDeviceProfiles[i].name.size()));
  }
  EXPECT_EQ(items(defbox), devices);
  EXPECT_EQ(defbox->currentText(), "Zyxel AX 7501");
}

TEST_F(WindowLayout, EntriesHoldTheirDefaultsInArial12) {
  make_window();
  const std::vector<std::pair<const char*, QString>> defaults = {{"raddress_entry", "192.168.1.1"},
                                                                 {"ruser_entry", "root"},
                                                                 {"rpw_entry", ""},
                                                                 {"rport_entry", "22"},
                                                                 {"saddress_entry", ""},
                                                                 {"spage_entry", "cpe-config"}};
  for (const auto& [name, text] : defaults) {
    QLineEdit* e = entry(name);
    EXPECT_EQ(e->text(), text) << name;
    EXPECT_EQ(e->font().family(), "Arial") << name;
    EXPECT_EQ(e->font().pointSize(), 12) << name;
    EXPECT_FALSE(e->isReadOnly()) << name;
  }
  for (const char* name : {"raddress_entry", "ruser_entry", "rport_entry", "saddress_entry"}) {
    EXPECT_EQ(entry(name)->echoMode(), QLineEdit::Normal) << name;
  }
}

TEST_F(WindowLayout, PasswordShowsEveryCharacterAsAStar) {
  make_window();
  QLineEdit* password = entry("rpw_entry");
  password->setText("s3cret pw");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->displayText(), "*********");
  EXPECT_EQ(password->text(), "s3cret pw");
}

TEST_F(WindowLayout, CheckBoxButtonAndLabelsWithTheirFontsAndTooltips) {
  make_window();
  auto* check = find<QCheckBox>("check_userfix");
  EXPECT_EQ(check->text(), "User Privliges Hotfix");
  EXPECT_FALSE(check->isChecked());
  EXPECT_EQ(check->font().family(), "Arial");
  EXPECT_EQ(check->font().pointSize(), 12);
  EXPECT_EQ(check->toolTip(), "Inject user privilige selections in to D-ROM JSON after dump");

  QPushButton* button = run_button();
  EXPECT_EQ(button->text(), "Run Configurator");
  EXPECT_EQ(button->font().family(), "Arial");
  EXPECT_EQ(button->font().pointSize(), 16);
  EXPECT_EQ(button->toolTip(), "Does everything!");
  EXPECT_TRUE(button->isEnabled());

  for (QLabel* label : find<QWidget>("left_frame")->findChildren<QLabel*>()) {
    EXPECT_EQ(label->font(), QApplication::font(label)) << label->text().toStdString();
    EXPECT_FALSE(label->autoFillBackground()) << label->text().toStdString();
    const QString tip = label->text() == "Router User"
                            ? QString("Should be root or at least supervisor for ssh")
                            : QString();
    EXPECT_EQ(label->toolTip(), tip) << label->text().toStdString();
  }
}

TEST_F(WindowLayout, PanesStartEmptyReadOnlyGreenAndOrange) {
  make_window();
  auto* log = find<QPlainTextEdit>("log_window");
  auto* message = find<QPlainTextEdit>("message_window");
  EXPECT_TRUE(log->isReadOnly());
  EXPECT_TRUE(message->isReadOnly());
  EXPECT_EQ(log->toPlainText(), "");
  EXPECT_EQ(message->toPlainText(), "");
  EXPECT_EQ(log->size(), QSize(800, 500));
  EXPECT_EQ(message->size(), QSize(800, 300));
  EXPECT_EQ(log->palette().color(QPalette::Text), QColor(0x00, 0xff, 0x00));
  EXPECT_EQ(message->palette().color(QPalette::Text), QColor(0xff, 0xa5, 0x00));
  EXPECT_EQ(find<QProgressBar>("progress_bar")->text(), "Ready");
}

TEST_F(WindowLayout, FramesKeepTheirPlaceWhenTheWindowIsResized) {
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QWidget* left = find<QWidget>("left_frame");
  QWidget* right = find<QWidget>("right_frame");
  QWidget* area = find<QWidget>("frame_area");
  // 1 % of 1200 x 900, plus the offsets.
  EXPECT_EQ(left->mapTo(area, QPoint(0, 0)), QPoint(22, 19));
  EXPECT_EQ(right->pos(), QPoint(282, 19));
  // The frames do not overlap, and the window holds them.
  const QRect left_in_area(left->mapTo(area, QPoint(0, 0)), left->size());
  EXPECT_LT(left_in_area.right(), right->geometry().left());
  EXPECT_LE(right->geometry().bottom(), w.centralWidget()->height());
  EXPECT_LE(left_in_area.bottom(), w.centralWidget()->height());

  w.resize(1600, 1200);
  ASSERT_TRUE(testing::wait_until([&] { return w.size() == QSize(1600, 1200); }));
  EXPECT_EQ(left->mapTo(area, QPoint(0, 0)), QPoint(26, 22));
  EXPECT_EQ(right->pos(), QPoint(286, 22));
}

// Every control of the window, by name.
const std::vector<const char*> kControls = {
    "defpractice",  "defbox",         "raddress_entry", "ruser_entry",   "rpw_entry",
    "rport_entry",  "saddress_entry", "spage_entry",    "check_userfix", "run_button",
    "progress_bar", "log_window",     "message_window"};

TEST_F(WindowLayout, AtTheDefaultSizeNothingScrollsAndThePanesKeepTheirSize) {
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* scroll = find<QScrollArea>("frame_scroll");
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_EQ(find<QWidget>("log_window")->size(), QSize(800, 500));
  EXPECT_EQ(find<QWidget>("message_window")->size(), QSize(800, 300));
}

// The left column's controls; the rest are the panes.
const std::vector<const char*> kLeftColumn(kControls.begin(), kControls.end() - 2);

// `control`'s rectangle in the window's own scroll area's viewport.
QRect shown_in(QScrollArea* scroll, QWidget* control) {
  return {control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size()};
}

std::string described(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// A laptop's screen less the window's title bar and a panel (the offscreen screen has neither).
struct SmallScreen {
  QSize size;
  bool everything_in_view;  // every control and both panes at first sight
};

void PrintTo(const SmallScreen& screen, std::ostream* out) {
  *out << screen.size.width() << "x" << screen.size.height()
       << (screen.everything_in_view ? ", all in view" : ", scrolls");
}

class WindowOnASmallScreen : public WindowTest,
                             public ::testing::WithParamInterface<SmallScreen> {};

TEST_P(WindowOnASmallScreen, FitsWithoutScrollingTheWindow) {
  const SmallScreen screen = GetParam();
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.resize(screen.size);
  ASSERT_TRUE(testing::wait_until([&] { return w.size() == screen.size; }));
  QTest::qWait(20);  // the scroll areas lay out their bars
  auto* scroll = find<QScrollArea>("frame_scroll");
  auto* column = find<QScrollArea>("left_scroll");
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  const QRect view = scroll->viewport()->rect();
  for (const char* name : {"log_window", "message_window"}) {
    auto* pane = find<QPlainTextEdit>(name);
    EXPECT_TRUE(view.contains(shown_in(scroll, pane)))
        << name << " at " << described(shown_in(scroll, pane));
    EXPECT_GE(pane->viewport()->height(), 8 * pane->fontMetrics().lineSpacing()) << name;
  }
  const QRect log = shown_in(scroll, find<QWidget>("log_window"));
  for (const char* name : kLeftColumn) {
    QWidget* control = find<QWidget>(name);
    if (screen.everything_in_view) {
      EXPECT_TRUE(view.contains(shown_in(scroll, control)))
          << name << " at " << described(shown_in(scroll, control));
    }
    // Reachable by scrolling the left column alone, and never under a pane.
    const QRect in_column(control->mapTo(column->widget(), QPoint(0, 0)), control->size());
    column->ensureVisible(in_column.center().x(), in_column.center().y(), in_column.width() / 2 + 1,
                          in_column.height() / 2 + 1);
    EXPECT_TRUE(view.contains(shown_in(scroll, control)))
        << name << " at " << described(shown_in(scroll, control));
    EXPECT_LT(shown_in(scroll, control).right(), log.left()) << name;
  }
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
  if (screen.everything_in_view) {
    EXPECT_EQ(column->verticalScrollBar()->maximum(), 0);
  }

  // A long line wraps at the pane's width.
  w.insert_message(Pane::log, QString(400, 'x'));
  EXPECT_EQ(find<QPlainTextEdit>("log_window")->horizontalScrollBar()->maximum(), 0);

  // Back at the default size the layout is the default one again.
  w.resize(1200, 900);
  ASSERT_TRUE(testing::wait_until([&] { return w.size() == QSize(1200, 900); }));
  EXPECT_EQ(find<QWidget>("log_window")->size(), QSize(800, 500));
  EXPECT_EQ(find<QWidget>("message_window")->size(), QSize(800, 300));
  EXPECT_EQ(find<QWidget>("left_frame")->layout()->spacing(), 20);
  EXPECT_EQ(entry("raddress_entry")->width(), 220);
  EXPECT_EQ(find<QWidget>("left_frame")->mapTo(find<QWidget>("frame_area"), QPoint(0, 0)),
            QPoint(22, 19));
}

INSTANTIATE_TEST_SUITE_P(
    Laptops, WindowOnASmallScreen,
    ::testing::Values(SmallScreen{{1366, 768}, true}, SmallScreen{{1366, 728}, true},
                      SmallScreen{{1366, 700}, true}, SmallScreen{{1280, 720}, true},
                      SmallScreen{{1280, 680}, true}, SmallScreen{{1024, 600}, false},
                      SmallScreen{{1024, 560}, false}, SmallScreen{{800, 450}, false}),
    [](const auto& info) {
      return std::to_string(info.param.size.width()) + "x" +
             std::to_string(info.param.size.height());
    });

// A wheel turned over a pane scrolls that pane and nothing around it.
// How the left column's labels stand at a window size: "beside" when every label has a field to
// its right on its own line, "above" when every label has its field below it.
std::string labels_stand(QWidget* frame) {
  int beside = 0;
  int above = 0;
  const QList<QLabel*> labels = frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  for (const QLabel* label : labels) {
    const QRect at = label->geometry();
    bool right = false;
    bool below = false;
    for (const QWidget* field : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (qobject_cast<const QLabel*>(field) || !field->isVisible()) continue;
      const QRect f = field->geometry();
      right = right || (f.left() > at.right() && f.top() <= at.center().y() &&
                        f.bottom() >= at.center().y());
      below = below || (f.top() > at.bottom() && f.top() - at.bottom() <= 25 &&
                        f.left() <= at.center().x() && f.right() >= at.center().x());
    }
    beside += right ? 1 : 0;
    above += !right && below ? 1 : 0;
  }
  if (!labels.isEmpty() && beside == labels.size()) return "beside";
  if (!labels.isEmpty() && above == labels.size()) return "above";
  return "mixed: " + std::to_string(beside) + " beside, " + std::to_string(above) + " above";
}

// Short of height the column first packs its rows closer, then puts each label beside its field;
// the panes never show fewer than eight lines, down to the window's least size.
TEST_F(WindowLayout, ShortOfHeightTheLabelsGoBesideTheirFieldsAndThePanesKeepEightLines) {
  struct Size {
    QSize window;
    const char* labels;
  };
  const std::vector<Size> sizes = {{{1200, 900}, "above"},
                                   {{1366, 768}, "above"},
                                   {{1024, 500}, "beside"},
                                   {{1024, 400}, "beside"},
                                   {{640, 400}, "beside"}};
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  for (const Size& size : sizes) {
    const std::string name =
        std::to_string(size.window.width()) + "x" + std::to_string(size.window.height());
    w.resize(size.window);
    ASSERT_TRUE(testing::wait_until([&] { return w.size() == size.window; })) << name;
    QTest::qWait(20);
    EXPECT_EQ(labels_stand(find<QWidget>("left_frame")), size.labels) << name;
    for (const char* pane_name : {"log_window", "message_window"}) {
      auto* pane = find<QPlainTextEdit>(pane_name);
      EXPECT_GE(pane->viewport()->height(), 8 * pane->fontMetrics().lineSpacing())
          << name << " " << pane_name;
    }
  }
}

TEST_F(WindowLayout, AWheelOverAPaneScrollsOnlyThatPane) {
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.resize(1024, 600);
  ASSERT_TRUE(testing::wait_until([&] { return w.size() == QSize(1024, 600); }));
  for (int i = 0; i < 200; ++i) w.insert_message(Pane::log, QString("line %1").arg(i));
  auto* log = find<QPlainTextEdit>("log_window");
  log->verticalScrollBar()->setValue(0);
  auto* scroll = find<QScrollArea>("frame_scroll");
  const int outer = scroll->verticalScrollBar()->value();

  // What reaches the pane's surroundings would scroll them.
  int wheels_around = 0;
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Wheel) ++*count;
      return false;
    }
  } counter(&wheels_around);
  find<QWidget>("right_frame")->installEventFilter(&counter);
  scroll->viewport()->installEventFilter(&counter);

  const auto turn = [&](int delta) {
    const QPointF at(log->viewport()->width() / 2.0, log->viewport()->height() / 2.0);
    QWheelEvent wheel(at, log->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse: only such a wheel event goes on to the parents when a widget leaves it.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(log->viewport(), &wheel);
  };
  turn(120);  // up, past the first line
  EXPECT_EQ(log->verticalScrollBar()->value(), 0);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), outer);
  EXPECT_EQ(wheels_around, 0);
  turn(-120);  // down: the pane itself scrolls
  EXPECT_GT(log->verticalScrollBar()->value(), 0);
  EXPECT_EQ(wheels_around, 0);
  find<QWidget>("right_frame")->removeEventFilter(&counter);
  scroll->viewport()->removeEventFilter(&counter);
}

TEST_F(WindowLayout, OnAScreenTooSmallForItTheWindowStartsMaximised) {
  OperatorWindow& w = make_window();
  const QSize room = w.screen()->availableGeometry().size();
  // The offscreen platform's screen is 800 x 800.
  if (room.width() >= 1200 && room.height() >= 900) GTEST_SKIP() << "the screen holds 1200 x 900";
  w.show_fitted();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(w.isMaximized());
  EXPECT_TRUE(testing::wait_until(
      [&] { return w.width() <= room.width() && w.height() <= room.height(); }));
}

TEST_F(WindowLayout, ALargerWindowGivesItsRoomToThePanes) {
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* log = find<QWidget>("log_window");
  auto* message = find<QWidget>("message_window");
  QWidget* right = find<QWidget>("right_frame");
  const int right_margin = w.width() - right->geometry().right();
  const int bottom_margin = w.centralWidget()->height() - right->geometry().bottom();

  w.resize(1920, 1200);
  ASSERT_TRUE(testing::wait_until([&] { return w.size() == QSize(1920, 1200); }));
  // 720 px wider, 300 px taller; the frames moved by 7 and 3 px of it.
  EXPECT_EQ(log->size(), QSize(800 + 713, 500 + 185));
  EXPECT_EQ(message->size(), QSize(800 + 713, 300 + 112));
  EXPECT_EQ(w.width() - right->geometry().right(), right_margin);
  EXPECT_EQ(w.centralWidget()->height() - right->geometry().bottom(), bottom_margin);
  EXPECT_EQ(find<QScrollArea>("frame_scroll")->verticalScrollBar()->maximum(), 0);

  w.resize(1200, 900);
  ASSERT_TRUE(testing::wait_until([&] { return w.size() == QSize(1200, 900); }));
  EXPECT_EQ(log->size(), QSize(800, 500));
  EXPECT_EQ(message->size(), QSize(800, 300));
}

TEST_F(WindowLayout, PaneScrollsToItsNewestLine) {
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  for (int i = 0; i < 200; ++i) w.insert_message(Pane::log, QString("line %1").arg(i));
  QScrollBar* scroll = find<QPlainTextEdit>("log_window")->verticalScrollBar();
  EXPECT_GT(scroll->maximum(), 0);
  EXPECT_EQ(scroll->value(), scroll->maximum());
}

TEST_F(WindowLayout, ScrolledUpPaneHoldsItsPlaceWhileLinesArriveAndFollowsAgainAtTheBottom) {
  OperatorWindow& w = make_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  for (const auto& [pane, name] :
       {std::pair{Pane::log, "log_window"}, std::pair{Pane::message, "message_window"}}) {
    SCOPED_TRACE(name);
    QScrollBar* scroll = find<QPlainTextEdit>(name)->verticalScrollBar();
    for (int i = 0; i < 200; ++i) w.insert_message(pane, QString("line %1").arg(i));
    ASSERT_GT(scroll->maximum(), 20);

    scroll->setValue(10);  // the operator reads back
    for (int i = 0; i < 50; ++i) w.insert_message(pane, QString("more %1").arg(i));
    EXPECT_EQ(scroll->value(), 10);
    EXPECT_GT(scroll->maximum(), 200);

    scroll->setValue(scroll->maximum());  // and returns to the end
    w.insert_message(pane, "newest");
    EXPECT_EQ(scroll->value(), scroll->maximum());
  }
}

}  // namespace
}  // namespace cpe
