// A text from outside (a router's answer or disconnect text, a banner) made fit for a field that
// is one line: a row of the batch summary, a field of the report, a comment of the failed-jobs
// file. Nothing in it can start another line or break the UTF-8 of the file it goes into.
#pragma once

#include <string>
#include <string_view>

namespace cpe {

// `text` with every byte that is not part of valid UTF-8 replaced by U+FFFD, line feed, carriage
// return and tab written as \n, \r and \t, every other C0 control and DEL as \xNN, every C1
// control (U+0080..U+009F) and the line and paragraph separators (U+2028, U+2029) as \uNNNN, and
// the backslash doubled, so that the escapes cannot be forged. Everything else stays.
std::string single_line(std::string_view text);

}  // namespace cpe
