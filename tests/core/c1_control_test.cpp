// The C1 controls (U+0080..U+009F, two bytes C2 80..C2 9F in UTF-8): an 8-bit terminal takes
// U+009B as CSI, so a value holding one is never sent, and every text for a person shows one as
// an escape. U+00A0, the first character after them, is a letter like any other.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/command_refusal.h"
#include "core/display_text.h"
#include "core/section_text.h"
#include "core/single_line_text.h"

namespace cpe {
namespace {

std::string utf8_of(unsigned c) {
  return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

std::string escape_of(unsigned c) {
  constexpr const char* kHex = "0123456789abcdef";
  return std::string("\\u00") + kHex[c >> 4] + kHex[c & 0xF];
}

TEST(C1Controls, RefusedInAValueAndEscapedForAPerson) {
  const std::string prefix = "cfg sip_sp edit --UserAgentDomain ";
  for (unsigned c = 0x80; c <= 0x9F; ++c) {
    const std::string control = utf8_of(c);
    const std::string value = "sip" + control + "example.net";
    const std::optional<CommandRefusal> refusal = refusal_of(prefix + with_value_marks(value));
    ASSERT_TRUE(refusal) << "U+00" << std::hex << c;
    EXPECT_EQ(refusal->kind, RefusalKind::unsafe_character) << refusal->line;

    const std::string shown = "sip" + escape_of(c) + "example.net";
    EXPECT_EQ(escaped_for_display(value), shown) << std::hex << c;
    EXPECT_EQ(escaped_for_file(value), shown) << std::hex << c;
    EXPECT_EQ(single_line(value), shown) << std::hex << c;
    // The format-character escaper leaves controls to escaped_for_display.
    EXPECT_EQ(escaped_format_characters(value), value) << std::hex << c;
  }
}

TEST(C1Controls, TheCharactersAroundThemAreLetters) {
  const std::string prefix = "cfg sip_sp edit --UserAgentDomain ";
  for (const unsigned c : {0xA0u, 0xA9u, 0xE9u, 0xFFu, 0x100u}) {
    const std::string value = "sip" + utf8_of(c) + "example.net";
    EXPECT_FALSE(refusal_of(prefix + with_value_marks(value))) << std::hex << c;
    EXPECT_EQ(escaped_for_display(value), value) << std::hex << c;
    EXPECT_EQ(single_line(value), value) << std::hex << c;
  }
}

}  // namespace
}  // namespace cpe
