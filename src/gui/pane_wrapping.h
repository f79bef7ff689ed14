// Where a pane line may wrap: only at its blanks (or anywhere in a word wider than the pane). The
// toolkit's line breaking would also wrap after a dash or a slash, so "--IGMP" could end one line
// with "--"; a word joiner (U+2060, drawn as nothing) between two characters of a word forbids
// that. Copying takes the joiners out again: the text copied is the text as sent.
#pragma once

#include <QString>

namespace cpe {

inline constexpr char16_t kWordJoiner = u'\u2060';

// `text` with a word joiner between each two non-blank characters where one of them is neither a
// letter nor a digit (between letters and digits the toolkit never breaks).
QString with_word_joiners(const QString& text);

// `text` without any word joiner. The panes escape the ones a router or a sheet sent, so every
// joiner in a pane is one of with_word_joiners'.
QString without_word_joiners(QString text);

}  // namespace cpe
