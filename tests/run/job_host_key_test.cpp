#include "run/job_host_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ports/ports.h"

namespace cpe {
namespace {

const std::string kA = "SHA256:lQ8TNkUiKfCuT5VuAATEnKa8GQQIx9k7cbsiP+qZPzg";
const std::string kB = "SHA256:3zPSeMapshisuZ0E2f9QqV+LuFsAdcoUtCbNYOULhrk";
const std::string kC = "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s";

// One attempt of a job: the key it meets, and whether it then clears the router.
struct Attempt {
  std::string key;
  bool clears = false;
  // What the check gives: the refusal's text, or nothing when the key is taken.
  std::optional<std::string> refused = std::nullopt;
  // The message the attempt shows when it takes a key another than the one before.
  std::optional<std::string> news = std::nullopt;
};

TEST(JobHostKey, EveryAttemptMeetsTheFirstKeyUntilTheRouterIsCleared) {
  struct Case {
    std::string name;
    std::vector<Attempt> attempts;
    bool changed;
    std::string changed_to;
  };
  const std::vector<Case> table = {
      {"the same key every time", {{kA}, {kA}, {kA, true}, {kA}}, false, ""},
      {"another key before clearing",
       {{kA}, {kB, false, host_key_changed_text(kA, kB)}},
       false,
       ""},
      {"refused again and again: the first key stays the one to meet",
       {{kA},
        {kB, false, host_key_changed_text(kA, kB)},
        {kC, false, host_key_changed_text(kA, kC)},
        {kA}},
       false,
       ""},
      {"another key after clearing is taken",
       {{kA, true}, {kB, false, std::nullopt, host_key_taken_text(kA, kB)}, {kB}},
       true,
       kB},
      {"cleared by the second attempt",
       {{kA}, {kA, true}, {kB, false, std::nullopt, host_key_taken_text(kA, kB)}},
       true,
       kB},
      {"back to the first key after a change",
       {{kA, true},
        {kB, false, std::nullopt, host_key_taken_text(kA, kB)},
        {kA, false, std::nullopt, host_key_taken_text(kB, kA)}},
       true,
       kB},
      {"a key the client could not read is another key",
       {{kA}, {"", false, host_key_changed_text(kA, "")}},
       false,
       ""},
  };
  for (const Case& c : table) {
    JobHostKey memory;
    for (std::size_t i = 0; i < c.attempts.size(); ++i) {
      const Attempt& a = c.attempts[i];
      const std::string where = c.name + ", attempt " + std::to_string(i + 1);
      try {
        memory.check(a.key);
        EXPECT_FALSE(a.refused) << where << ": taken";
      } catch (const HostKeyRefused& e) {
        ASSERT_TRUE(a.refused) << where << ": " << e.what();
        EXPECT_EQ(e.what(), *a.refused) << where;
        EXPECT_EQ(e.failure(), ConnectFailure::host_key_refused) << where;
      }
      EXPECT_EQ(memory.take_news(), a.news) << where;
      EXPECT_EQ(memory.take_news(), std::nullopt) << where << ": told once";
      if (a.clears) memory.router_cleared();
    }
    EXPECT_EQ(memory.first(), c.attempts.front().key) << c.name;
    EXPECT_EQ(memory.changed(), c.changed) << c.name;
    EXPECT_EQ(memory.changed_to(), c.changed_to) << c.name;
  }
}

TEST(JobHostKey, TheTextsNameBothKeys) {
  EXPECT_EQ(host_key_changed_text(kA, kB),
            "the router's host key changed between attempts (first " + kA + ", now " + kB +
                "); no password was sent");
  EXPECT_EQ(host_key_changed_text(kA, ""),
            "the router's host key changed between attempts (first " + kA +
                ", now unknown); no password was sent");
  EXPECT_EQ(host_key_taken_text(kA, kB),
            "The router's host key changed between attempts (was " + kA + ", now " + kB +
                "); taken, as an earlier attempt has cleared the router");
}

}  // namespace
}  // namespace cpe
