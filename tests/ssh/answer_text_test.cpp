// The checks the SSH channel makes on what it receives: UTF-8 answers and the host key's
// fingerprint text.
#include <gtest/gtest.h>

#include "core/utf8.h"
#include "ssh/host_key_fingerprint.h"

namespace cpe {
namespace {

TEST(Utf8Check, AcceptsValidText) {
  for (const std::string& text : std::vector<std::string>{
           "", "Operation succeeded\n", "Büro – 2. OG", "日本語", "\xf0\x9f\x98\x80",
           "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf", std::string("a\0b", 3)}) {
    EXPECT_EQ(first_invalid_utf8(text), std::nullopt) << text;
  }
}

TEST(Utf8Check, FindsTheFirstBadByte) {
  struct Case {
    std::string text;
    std::size_t offset;
  };
  const std::vector<Case> cases = {
      {"\x80", 0},              // lone continuation byte
      {"ab\xc3", 2},            // truncated at the end
      {"ab\xc3(", 2},           // bad continuation
      {"\xc0\xaf", 0},          // overlong "/"
      {"\xe0\x80\xaf", 0},      // overlong, three bytes
      {"\xed\xa0\x80", 0},      // surrogate U+D800
      {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0},  // invalid lead byte
      {"ok \xff", 3},           //
      {"Büro \xe2\x80", 6},     // truncated three-byte sequence after valid text
  };
  for (const Case& c : cases) EXPECT_EQ(first_invalid_utf8(c.text), c.offset) << c.text;
}

TEST(HostKeyFingerprint, IsUnpaddedBase64AsOpenSshWritesIt) {
  // SHA-256 of "abc".
  const unsigned char digest[] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                  0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                  0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
  EXPECT_EQ(sha256_fingerprint(digest, sizeof digest),
            "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0");
  const unsigned char one[] = {0xff};
  EXPECT_EQ(sha256_fingerprint(one, 1), "SHA256:/w");
  const unsigned char two[] = {0xff, 0xee};
  EXPECT_EQ(sha256_fingerprint(two, 2), "SHA256:/+4");
  EXPECT_EQ(sha256_fingerprint(nullptr, 0), "SHA256:");
}

}  // namespace
}  // namespace cpe
