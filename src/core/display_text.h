// Text from outside (router answers, sheet values, error texts) made safe to print for a person on
// a terminal: control characters become visible escapes, so no answer can clear the screen, set
// the window title or write the clipboard, and no cell can hide or reorder what a line says.
#pragma once

#include <string>
#include <string_view>

namespace cpe {

// `text` with every C0 control but line feed and tab, DEL and every byte that is not part of
// valid UTF-8 written as \xNN (ESC as \x1b), every C1 control (U+0080..U+009F) as \u00NN, and
// the bidirectional and invisible format characters as escaped_format_characters writes them.
// Everything else, UTF-8 letters included, stays as it is.
std::string escaped_for_display(std::string_view text);

// `text` with the bidirectional and invisible format characters (U+200B..U+200F,
// U+2028..U+202E, U+2066..U+2069, U+FEFF) written as \u and four lower-case hex digits, so a
// cell cannot make a line read as something else (U+202E turns it around); the rest unchanged.
std::string escaped_format_characters(std::string_view text);

// The same for a file a person reads later with any viewer (a transcript): as for the terminal,
// and further every other format character (soft hyphen, zero-width characters, the bidirectional
// overrides and isolates, the byte order mark ...) as \u and four lower-case hex digits (two
// such escapes, a surrogate pair, above U+FFFF), and a carriage return that stands before a line
// feed dropped. The result is valid UTF-8 without a control character but line feed and tab.
std::string escaped_for_file(std::string_view text);

}  // namespace cpe
