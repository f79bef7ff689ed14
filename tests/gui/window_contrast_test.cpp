// Every text of the window against the ground it is drawn on, measured in the rendered pixels as
// the WCAG 2.1 contrast ratio: 4.5 : 1 for text under 18 pt, 3 : 1 for larger text.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include "gui/pane_view.h"
#include "window_fixture.h"

namespace cpe {
namespace {

using testing::WindowTest;

double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb) {
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Contrast, TheRatioOfKnownPairs) {
  EXPECT_NEAR(contrast(qRgb(255, 255, 255), qRgb(0, 0, 0)), 21.0, 0.01);
  EXPECT_NEAR(contrast(qRgb(0x80, 0x80, 0x80), qRgb(0x3a, 0x3d, 0x42)), 2.76, 0.02);
  EXPECT_NEAR(contrast(qRgb(255, 255, 255), qRgb(0x2f, 0x81, 0xd4)), 4.03, 0.02);
}

// The contrast of the text in `area` of `image` against each ground it stands on: the ground of a
// point is the most common colour in the 9 x 9 square around it (so a bar's fill and its empty
// part, or a gradient, each count), the text the colour of the strongest contrast to it there; a
// glyph's stem has the text's full colour where its edges are blended. The lowest over the
// grounds that carry text.
double text_contrast(const QImage& image, const QRect& area, int* text_pixels) {
  QMap<QRgb, double> strongest;  // per ground
  QMap<QRgb, int> squares;       // per ground, the squares with text
  *text_pixels = 0;
  for (int y = area.top() + 4; y <= area.bottom() - 4; y += 2) {
    for (int x = area.left() + 4; x <= area.right() - 4; x += 2) {
      QMap<QRgb, int> counts;
      for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) ++counts[image.pixel(x + dx, y + dy) & 0xffffff];
      }
      const QRgb ground = std::max_element(counts.begin(), counts.end()).key();
      double best = 1;
      for (auto it = counts.begin(); it != counts.end(); ++it) {
        best = std::max(best, contrast(it.key(), ground));
      }
      if (best < 1.5) continue;
      ++*text_pixels;
      ++squares[ground];
      strongest[ground] = std::max(strongest.value(ground, 1.0), best);
    }
  }
  double lowest = 100;
  for (auto it = strongest.begin(); it != strongest.end(); ++it) {
    if (squares.value(it.key()) >= 6) lowest = std::min(lowest, it.value());
  }
  return lowest;
}

class WindowContrast : public WindowTest {
 protected:
  void SetUp() override {
    make_window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
};

struct ContrastCase {
  const char* name;
  std::function<QWidget*()> prepare;    // the widget as it is drawn in that state
  std::function<QRect(QWidget*)> area;  // where its text is
  double least = 4.5;
};

QRect inner(QWidget* w) { return w->rect().adjusted(4, 4, -4, -4); }

TEST_F(WindowContrast, EveryTextMeetsItsRatioInTheRenderedPixels) {
  const auto bar = [this](int value, const char* text) {
    auto* b = find<QProgressBar>("progress_bar");
    b->setRange(0, 10);
    b->setValue(value);
    b->setFormat(text);
    return static_cast<QWidget*>(b);
  };
  const auto pane_with = [this](const char* name, const char* line) {
    auto* pane = find<PaneView>(name);
    pane->clear();
    pane->append_line(line);
    pane->append_line(line);
    return static_cast<QWidget*>(pane);
  };
  const auto button = [this](const QString& text, bool enabled, bool focus) {
    QPushButton* b = run_button();
    b->setText(text);
    b->setEnabled(enabled);
    if (focus) b->setFocus();
    return static_cast<QWidget*>(b);
  };
  const auto label = [this](const char* text) -> QWidget* {
    for (QLabel* l : window->findChildren<QLabel*>()) {
      if (l->text() == text) return l;
    }
    return nullptr;
  };
  const ContrastCase cases[] = {
      {"status bar empty", [&] { return bar(0, "Connecting"); }, inner},
      {"status bar half", [&] { return bar(5, "5/10 Wireless LAN"); }, inner},
      {"status bar full", [&] { return bar(10, "Finished"); }, inner},
      {"status bar after a refused press", [&] { return bar(0, kFillInMarkedFields); }, inner},
      {"Run button", [&] { return button("Run Configurator", true, false); }, inner},
      {"Run button with the focus", [&] { return button("Run Configurator", true, true); },
       [](QWidget* w) { return w->rect().adjusted(6, 6, -6, -6); }},
      {"Stopping ...", [&] { return button("Stopping ...", false, false); },
       [](QWidget* w) { return w->rect().adjusted(6, 6, -6, -6); }},
      {"label", [&] { return label("Router Address"); },
       [](QWidget* w) { return w->rect().adjusted(-3, -3, 3, 3); }},
      {"entry", [this] { return static_cast<QWidget*>(entry("ruser_entry")); }, inner},
      {"check box", [this] { return find<QWidget>("check_userfix"); }, inner},
      {"option menu", [this] { return find<QWidget>("defpractice"); }, inner},
      {"log pane", [&] { return pane_with("log_window", "cfg wan edit"); }, inner},
      {"message pane", [&] { return pane_with("message_window", "WARNING: x"); }, inner},
      {"pane placeholder",
       [this] {
         auto* pane = find<PaneView>("log_window");
         pane->clear();
         return static_cast<QWidget*>(pane);
       },
       inner},
      {"new lines hint",
       [this] {
         auto* pane = find<PaneView>("message_window");
         for (int i = 0; i < 100; ++i) pane->append_line("line");
         pane->verticalScrollBar()->setValue(0);
         pane->append_line("new");
         return pane->findChild<QWidget*>("message_window_new_lines");
       },
       [](QWidget* w) { return w->rect(); }},
  };
  for (const ContrastCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* widget = c.prepare();
    ASSERT_NE(widget, nullptr);
    QCoreApplication::processEvents();
    // A label draws no ground of its own: its parent's shows through.
    QWidget* drawn = qobject_cast<QLabel*>(widget) && widget->objectName().isEmpty()
                         ? widget->parentWidget()
                         : widget;
    const QImage image = drawn->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect area = c.area(widget);
    if (drawn != widget) area.translate(widget->pos());
    area = area.intersected(image.rect().adjusted(4, 4, -4, -4));
    int text_pixels = 0;
    const double ratio = text_contrast(image, area, &text_pixels);
    EXPECT_GT(text_pixels, 3) << "no text found";
    EXPECT_GE(ratio, c.least);
  }
}

// The menus and a message box, drawn by the style with the window's palette.
TEST_F(WindowContrast, MenusAndMessageBoxesMeetTheRatio) {
  QMenu* menu = find<QMenu>("filemenu");
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled entries" : "greyed entries");
    for (QAction* a : menu->actions()) a->setEnabled(enabled);
    menu->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int text_pixels = 0;
    EXPECT_GE(text_contrast(image, image.rect().adjusted(4, 4, -4, -4), &text_pixels), 4.5);
    EXPECT_GT(text_pixels, 3);
    menu->hide();
  }
  for (QAction* a : menu->actions()) a->setEnabled(true);

  QMessageBox box(QMessageBox::Warning, "Stop?", kStopQuestion, QMessageBox::Yes | QMessageBox::No,
                  window.get());
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The text, right of the icon; the buttons below.
  for (QWidget* part : {static_cast<QWidget*>(box.findChild<QLabel*>("qt_msgbox_label")),
                        static_cast<QWidget*>(box.button(QMessageBox::No))}) {
    ASSERT_NE(part, nullptr);
    const QRect area = QRect(part->mapTo(&box, QPoint(0, 0)), part->size())
                           .intersected(image.rect().adjusted(4, 4, -4, -4));
    int text_pixels = 0;
    EXPECT_GE(text_contrast(image, area, &text_pixels), 4.5) << part->objectName().toStdString();
    EXPECT_GT(text_pixels, 3);
  }
  box.hide();
}

}  // namespace
}  // namespace cpe
