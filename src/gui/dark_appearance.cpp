#include "gui/dark_appearance.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>

namespace cpe {

QPalette dark_palette() {
  const QColor window(0x2d, 0x2f, 0x33);
  const QColor base(0x1e, 0x1f, 0x22);
  const QColor text(0xe6, 0xe6, 0xe6);
  // Every text meets 4.5 : 1 against the ground it is drawn on: the greyed text (#aaaaaa) on the
  // buttons' #3a3d42 4.7 : 1, white on the accent (the chosen menu entry, a selection) 5.5 : 1.
  const QColor muted(0xaa, 0xaa, 0xaa);
  const QColor accent(0x1f, 0x6a, 0xb8);
  const QColor link(0x6a, 0xa9, 0xf0);

  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3d, 0x42));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, muted);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0x3a, 0x3d, 0x42));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, QColor(0xff, 0x55, 0x55));
  palette.setColor(QPalette::Light, QColor(0x4a, 0x4d, 0x52));
  palette.setColor(QPalette::Midlight, QColor(0x40, 0x43, 0x48));
  palette.setColor(QPalette::Mid, QColor(0x26, 0x28, 0x2b));
  palette.setColor(QPalette::Dark, QColor(0x1a, 0x1b, 0x1d));
  palette.setColor(QPalette::Shadow, QColor(0x0d, 0x0d, 0x0e));
  palette.setColor(QPalette::Link, link);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);

  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Disabled, role, muted);
  }
  palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x33, 0x35, 0x39));
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x3a, 0x3d, 0x42));
  return palette;
}

void apply_dark_appearance(QApplication& app) {
  app.setStyle(QStyleFactory::create("Fusion"));
  app.setPalette(dark_palette());
}

}  // namespace cpe
