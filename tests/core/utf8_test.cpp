#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cpe {
namespace {

// The first bad byte is found wherever it stands: in the first, a middle or the last word of an
// ASCII run, or right after a good multi-byte character.
TEST(FirstInvalidUtf8, FindsTheFirstBadByteAtEveryOffset) {
  struct Bad {
    const char* name;
    std::string bytes;
  };
  const std::vector<Bad> bad = {
      {"stray continuation", "\x80"},
      {"lead without its continuation", "\xc3"},
      {"overlong", "\xc0\xaf"},
      {"surrogate", "\xed\xa0\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80"},
      {"cut four-byte", "\xf0\x9f\x98"},
  };
  for (const Bad& b : bad) {
    for (std::size_t at = 0; at < 40; ++at) {
      for (const std::string& before : {std::string(at, 'a'), std::string(at, 'a') + "\xc3\xa4"}) {
        const std::string text = before + b.bytes + std::string(at % 11, 'z');
        ASSERT_EQ(first_invalid_utf8(text), before.size()) << b.name << " after " << before.size();
      }
    }
  }
}

TEST(FirstInvalidUtf8, AcceptsWellFormedTextOfEveryLength) {
  const std::vector<std::string> characters = {"a",
                                               "\x7f",
                                               "\xc3\xa4",
                                               "\xe2\x80\x93",
                                               "\xef\xbf\xbf",
                                               "\xf0\x9f\x98\x80",
                                               "\xf4\x8f\xbf\xbf"};
  for (const std::string& c : characters) {
    for (std::size_t at = 0; at < 40; ++at) {
      const std::string text = std::string(at, 'a') + c + std::string(at % 9, 'b') + c;
      EXPECT_FALSE(first_invalid_utf8(text).has_value()) << at;
    }
  }
  EXPECT_FALSE(first_invalid_utf8("").has_value());
  // A NUL is ASCII.
  EXPECT_FALSE(first_invalid_utf8(std::string(20, '\0')).has_value());
}

}  // namespace
}  // namespace cpe
