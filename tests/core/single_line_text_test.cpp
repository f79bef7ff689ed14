#include "core/single_line_text.h"

#include <gtest/gtest.h>

#include "core/utf8.h"

namespace cpe {
namespace {

TEST(SingleLine, KeepsLettersAndEscapesWhatWouldBreakTheLineOrTheFile) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Connection reset by peer", "Connection reset by peer"},
      {"Grüße aus Köln", "Grüße aus Köln"},
      {"bye\nline 9: 10.0.0.9:22 completed", "bye\\nline 9: 10.0.0.9:22 completed"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {"\x1b[2Jgone\x7f", "\\x1b[2Jgone\\x7f"},
      {"\xff\xfe", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut \xC3", "cut \xEF\xBF\xBD"},
      {"c1 \xC2\x9B", "c1 \\u009b"},
      {"sep \xE2\x80\xA8 par \xE2\x80\xA9", "sep \\u2028 par \\u2029"},
      {"already \\n escaped", "already \\\\n escaped"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string shown = single_line(c.in);
    EXPECT_EQ(shown, c.out) << c.in;
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_FALSE(first_invalid_utf8(shown).has_value()) << c.in;
  }
}

}  // namespace
}  // namespace cpe
