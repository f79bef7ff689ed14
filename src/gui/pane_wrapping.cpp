#include "gui/pane_wrapping.h"

namespace cpe {
namespace {

bool is_blank(QChar c) { return c.isSpace(); }

// A pair the toolkit never breaks between.
bool letters_or_digits(QChar a, QChar b) { return a.isLetterOrNumber() && b.isLetterOrNumber(); }

}  // namespace

QString with_word_joiners(const QString& text) {
  QString joined;
  joined.reserve(text.size() + text.size() / 4);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    joined += c;
    if (i + 1 == text.size()) break;
    const QChar next = text[i + 1];
    // A surrogate pair is one character: nothing goes between its halves.
    if (c.isHighSurrogate() || next.isLowSurrogate()) continue;
    if (is_blank(c) || is_blank(next) || letters_or_digits(c, next)) continue;
    joined += QChar(kWordJoiner);
  }
  return joined;
}

QString without_word_joiners(QString text) {
  text.remove(QChar(kWordJoiner));
  return text;
}

}  // namespace cpe
