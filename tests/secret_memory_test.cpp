#include "secrets/secret_memory.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "secrets/secret_pattern.h"

namespace cpe {
namespace {

TEST(SecretMemory, NoCoreFileCanBeWritten) {
  ASSERT_TRUE(keep_out_of_core_dumps());
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, 0u);
  EXPECT_EQ(limit.rlim_max, 0u) << "the limit could be raised again";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
#endif
}

TEST(SecretMemory, WipeOverwritesTheBytesAndEmptiesTheText) {
  for (const std::string& text : {std::string("short"), std::string(200, 'p'), std::string()}) {
    std::string secret = text;
    const char* bytes = secret.data();
    const std::size_t size = secret.size();
    { const WipeOnExit wipe_at_end(secret); }
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string(bytes, size), std::string(size, '\0')) << "the buffer still holds it";
  }
}

// A short text moved away stays in the string it left, with a length of 0; a shortened one keeps
// its old tail: both are wiped to the end of their buffer.
TEST(SecretMemory, WipeClearsTheWholeBufferOfAMovedOrShortenedText) {
  std::string moved_from = "shortpw";
  const char* bytes = moved_from.data();
  const std::string taken = std::move(moved_from);
  wipe(moved_from);
  EXPECT_EQ(std::string(bytes, 7), std::string(7, '\0'));
  EXPECT_EQ(taken, "shortpw");

  std::string shortened(100, 'q');
  const char* long_bytes = shortened.data();
  shortened.resize(3);
  wipe(shortened);
  EXPECT_EQ(std::string(long_bytes, 100), std::string(100, '\0'));
}

TEST(SecretPattern, FindsTheSecretWithoutKeepingIt) {
  const std::string secret = "Zy-7f3a91c2";
  const SecretPattern pattern(secret);
  EXPECT_EQ(pattern.length(), secret.size());
  struct Case {
    std::string text;
    std::vector<std::size_t> at;
  };
  const std::vector<Case> table = {
      {"", {}},
      {"Zy-7f3a91c", {}},
      {secret, {0}},
      {"login " + secret + " accepted", {6}},
      {secret + secret, {0, 11}},
      {"Zy-7f3a91c3 zy-7f3a91c2", {}},
      {std::string("\0", 1) + secret + "\n", {1}},
  };
  for (const auto& [text, at] : table) EXPECT_EQ(pattern.occurrences(text), at) << text;
  // Overlapping occurrences count from the left.
  const SecretPattern repeated("aaaaaaaa");
  EXPECT_EQ(repeated.occurrences(std::string(20, 'a')), (std::vector<std::size_t>{0, 8}));
  EXPECT_TRUE(SecretPattern().occurrences("anything").empty());
}

}  // namespace
}  // namespace cpe
