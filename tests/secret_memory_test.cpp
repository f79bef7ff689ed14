#include "secrets/secret_memory.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <string>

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

}  // namespace
}  // namespace cpe
