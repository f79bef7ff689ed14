// Text from outside (router answers, sheet values, error texts) made safe to print for a person on
// a terminal: control characters become visible escapes, so no answer can clear the screen, set
// the window title or write the clipboard.
#pragma once

#include <string>
#include <string_view>

namespace cpe {

// `text` with every C0 control but line feed and tab, DEL and every byte that is not part of
// valid UTF-8 written as \xNN (ESC as \x1b), and every C1 control (U+0080..U+009F) as \u00NN.
// Everything else, UTF-8 letters included, stays as it is.
std::string escaped_for_display(std::string_view text);

// The same for a file a person reads later with any viewer (a transcript): as for the terminal,
// and further every format character (soft hyphen, zero-width characters, the bidirectional
// overrides and isolates, the byte order mark ...) as \u and four lower-case hex digits (two
// such escapes, a surrogate pair, above U+FFFF), and a carriage return that stands before a line
// feed dropped. The result is valid UTF-8 without a control character but line feed and tab.
std::string escaped_for_file(std::string_view text);

}  // namespace cpe
