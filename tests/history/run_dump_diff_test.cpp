// The difference of a run's two dumps read from its files in the history: the lines and counts,
// a run missing a dump, a dump that cannot be read, and a stop asked for.
#include "history/run_dump_diff.h"

#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <string>

#include "history/run_files.h"

namespace cpe {
namespace {

constexpr const char* kRunId = "20240501-091500-ws-a-00000001";

StoredRunFolder run_with(std::optional<std::string> before, std::optional<std::string> after) {
  StoredRunFolder run{"workstations/ws-a", "runs/2024/05/01/" + std::string(kRunId), {}};
  run.files.push_back({std::string(kRunJsonName), "{}"});
  if (before) run.files.push_back({std::string(kBeforeDumpName), *before});
  if (after) run.files.push_back({std::string(kAfterDumpName), *after});
  return run;
}

TEST(RunDumpDiff, LinesAndCountsOrWhyTheRunCannotBeCompared) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::optional<std::string> after;
    std::string text;
    std::optional<DiffCounts> counts;
  };
  const std::string id = kRunId;
  const Case cases[] = {
      {"changed, added, removed", R"({"A": 1, "L": [1, 2], "Gone": "x"})",
       R"({"A": 2, "L": [1, 3, 4], "New": {"k": true}})",
       "~ /A: 1 -> 2\n~ /L/1: 2 -> 3\n+ /L/2: 4\n- /Gone: \"x\"\n+ /New: {\"k\":true}\n"
       "2 changed, 2 added, 1 removed",
       DiffCounts{2, 2, 1}},
      {"equal", R"({"A": 1})", R"({ "A" : 1 })", "0 changed, 0 added, 0 removed", DiffCounts{}},
      {"no dump before clearing", std::nullopt, R"({"A": 1})",
       "Run " + id + " kept no dump before clearing", std::nullopt},
      {"no dump at the end", R"({"A": 1})", std::nullopt,
       "Run " + id + " kept no dump read at the end", std::nullopt},
      {"before is not JSON", "{\"A\": 1,\n  oops}", R"({"A": 1})",
       "The dump before clearing of run " + id +
           " is not JSON: it stops being JSON at line 2, column 3",
       std::nullopt},
      {"after is not a map", R"({"A": 1})", "[1]",
       "The dump read at the end of run " + id +
           " is JSON but a list, not a dump (a dump is a map)",
       std::nullopt},
      {"after is empty", R"({"A": 1})", " \n",
       "The dump read at the end of run " + id + " is empty, not a dump", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RunDumpDiff> diff = run_dump_diff(run_with(c.before, c.after), id, {});
    ASSERT_TRUE(diff.has_value());
    EXPECT_EQ(diff->text, c.text);
    EXPECT_EQ(diff->counts, c.counts);
  }
}

TEST(RunDumpDiff, IgnorePatternsLeaveMembersOut) {
  const std::vector<std::string> patterns = {"/Device/*/UpTime"};
  const std::optional<RunDumpDiff> diff =
      run_dump_diff(run_with(R"({"Device": {"Info": {"UpTime": 1, "Name": "a"}}})",
                             R"({"Device": {"Info": {"UpTime": 9, "Name": "b"}}})"),
                    kRunId, DiffIgnore(patterns));
  ASSERT_TRUE(diff.has_value());
  EXPECT_EQ(diff->text, "~ /Device/Info/Name: \"a\" -> \"b\"\n1 changed, 0 added, 0 removed");
}

TEST(RunDumpDiff, AStopAskedForGivesNothing) {
  std::string before = "{\"L\": [";
  for (int i = 0; i < 200000; ++i) before += (i == 0 ? "" : ",") + std::to_string(i);
  before += "]}";
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(run_dump_diff(run_with(before, R"({"L": []})"), kRunId, {}, stop.get_token()));
}

}  // namespace
}  // namespace cpe
