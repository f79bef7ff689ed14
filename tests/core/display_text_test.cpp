#include "core/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cpe {
namespace {

TEST(DisplayText, ControlCharactersBecomeVisibleEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Operation succeeded\n", "Operation succeeded\n"},
      {"a\tb", "a\tb"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},                        // clear the screen
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},                  // window title
      {"\x1b]52;c;aGVsbG8=\x1b\\", "\\x1b]52;c;aGVsbG8=\\x1b\\"},  // clipboard
      {"a\rb", "a\\x0db"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"a\x7f", "a\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\u009b2J"},  // C1 CSI
      {"\xc2\x85", "\\u0085"},
      {"\x9b"
       "2J",
       "\\x9b2J"},  // a lone byte an 8-bit terminal would take as CSI
      {"Caf\xc3\xa9 \xc2\xa0\xe2\x82\xac \xf0\x9f\x98\x80",
       "Caf\xc3\xa9 \xc2\xa0\xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xc3", "\\xc3"},  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(escaped_for_display(c.text), c.shown) << c.shown;
}

// For a file: what the terminal shows, and further the format characters and no CR before LF.
TEST(DisplayText, ForAFileAlsoTheFormatCharactersAndNoCarriageReturnBeforeALineFeed) {
  struct Case {
    std::string text;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"ok\r\nnext\r\n", "ok\nnext\n"},
      {"a\rb\r", "a\\x0db\\x0d"},                                  // a CR on its own stays visible
      {"\x1b]0;t\x07\xc2\x9b\xff", "\\x1b]0;t\\x07\\u009b\\xff"},  // as the terminal shows it
      {"\xe2\x80\xae"
       "abc\xe2\x80\xac",
       "\\u202eabc\\u202c"},                             // right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},  // isolates
      {"a\xe2\x80\x8b"
       "b\xc2\xad"
       "c",
       "a\\u200bb\\u00adc"},                   // zero width space, soft hyphen
      {"\xef\xbb\xbfkey", "\\ufeffkey"},       // byte order mark
      {"\xf3\xa0\x80\x81", "\\udb40\\udc01"},  // a tag, above U+FFFF
      {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x94",
       "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x94"},  // letters, symbols, dashes
  };
  for (const Case& c : cases) EXPECT_EQ(escaped_for_file(c.text), c.written) << c.written;
  // The terminal keeps the format characters and a CR before LF as it always did.
  EXPECT_EQ(escaped_for_display("\xe2\x80\xae\r\n"), "\xe2\x80\xae\\x0d\n");
}

}  // namespace
}  // namespace cpe
