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

TEST(DisplayText, FormatCharactersThatHideOrReorderTextBecomeEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"cfg x --Name \u202Etxt.exe", "cfg x --Name \\u202etxt.exe"},  // right-to-left override
      {"a\u2066b\u2069c", "a\\u2066b\\u2069c"},                       // isolates
      {"a\u2028b", "a\\u2028b"},                                      // line separator
      {"zero\u200Bwidth", "zero\\u200bwidth"},
      {"\u200F\u202A\u202D\u2067\u2068\uFEFF", "\\u200f\\u202a\\u202d\\u2067\\u2068\\ufeff"},
      // Their neighbours stay: U+200A (hair space), U+2027, U+202F, U+2065, U+206A, U+FEFE.
      {"\u200A\u2027\u202F\u2065\u206A\uFEFE", "\u200A\u2027\u202F\u2065\u206A\uFEFE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escaped_for_display(c.text), c.shown) << c.shown;
    EXPECT_EQ(escaped_format_characters(c.text), c.shown) << c.shown;
  }
  // Only the format characters: a control character stays for escaped_for_display to handle.
  EXPECT_EQ(escaped_format_characters("a\x1b\u202Eb\xc3"), "a\x1b\\u202eb\xc3");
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
  // The terminal keeps a CR before LF visible and the other format characters as they are.
  EXPECT_EQ(escaped_for_display("\xe2\x80\xae\r\n\xc2\xad"), "\\u202e\\x0d\n\xc2\xad");
}

}  // namespace
}  // namespace cpe
