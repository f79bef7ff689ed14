// The listing of `cpe-configure history`: the filters over run.json records, the order, the
// lines.
#include "history/history_query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace cpe {
namespace {

using ::testing::ElementsAre;

StoredRun stored(const std::string& run_id, const std::string& started, const std::string& router,
                 const std::string& state, const std::string& serial,
                 const std::string& sheet = "customer-4711.csv") {
  nlohmann::ordered_json run = {{"router", router},
                                {"port", 22},
                                {"practice", "Best Practice V4"},
                                {"device", "Zyxel AX 7501"},
                                {"sheet", sheet},
                                {"page", "cpe-config"},
                                {"outcome", state == "configured" ? "completed" : "failed"},
                                {"router_state", state},
                                {"run_id", run_id},
                                {"started_at", started},
                                {"host_key", "SHA256:" + run_id.substr(0, 8)},
                                {"router_serial", serial}};
  return {"workstations/ws-a", run_id, run.dump()};
}

std::vector<std::string> ids(const SelectedRuns& selected) {
  std::vector<std::string> out;
  for (const auto& run : selected.runs) out.push_back(run["run_id"].get<std::string>());
  return out;
}

TEST(HistoryQuery, FiltersChooseTheRunsNewestFirst) {
  const std::vector<StoredRun> runs = {
      stored("a", "2024-05-01T09:00:00Z", "192.168.1.1", "configured", "S1"),
      stored("b", "2024-05-03T09:00:00Z", "192.168.001.001", "untouched", "S1", "1AbCdEf"),
      stored("c", "2024-05-02T09:00:00Z", "router.shop.test", "partly configured", "S2"),
      stored("d", "2024-06-01T00:00:00Z", "10.0.0.1", "configured", "s2"),
  };
  const AddressLookup lookup = [](const std::string& name, double) {
    if (name == "router.shop.test") return std::vector<std::string>{"192.168.1.1"};
    return std::vector<std::string>{};
  };
  struct Case {
    std::string name;
    HistoryFilter filter;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, {"d", "b", "c", "a"}},
      {"a router in any of its forms", {.router = "192.168.1.1"}, {"b", "c", "a"}},
      {"a router by name", {.router = "router.shop.test"}, {"b", "c", "a"}},
      {"another router", {.router = "10.0.0.1"}, {"d"}},
      {"a name that cannot be found matches itself only", {.router = "nowhere.test"}, {}},
      {"host key", {.host_key = "SHA256:c"}, {"c"}},
      {"sheet by part of its file name", {.sheet = "4711"}, {"d", "c", "a"}},
      {"sheet by id, any case", {.sheet = "abcdef"}, {"b"}},
      {"sheet by page", {.sheet = "cpe-config"}, {"d", "b", "c", "a"}},
      {"serial in any case", {.serial = "S2"}, {"d", "c"}},
      {"state", {.state = "partly configured"}, {"c"}},
      {"since", {.since = "2024-05-02"}, {"d", "b", "c"}},
      {"until", {.until = "2024-05-02"}, {"c", "a"}},
      {"one day", {.since = "2024-05-02", .until = "2024-05-02"}, {"c"}},
      {"limit", {.limit = 2}, {"d", "b"}},
      {"several at once", {.serial = "S1", .state = "configured"}, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(select_runs(runs, c.filter, lookup)), c.expected);
  }
}

TEST(HistoryQuery, BadFiltersAreRefusedWithTheOption) {
  const std::vector<std::pair<HistoryFilter, std::string>> cases = {
      {{.state = "done"}, "--state: \"done\" is not a router state"},
      {{.since = "2024-5-1"}, "--since: \"2024-5-1\" is not a date YYYY-MM-DD (UTC)"},
      {{.until = "2024-02-30"}, "--until: \"2024-02-30\" is not a date"},
      {{.since = "2024-05-02", .until = "2024-05-01"}, "--since 2024-05-02 is after --until"},
      {{.limit = 0}, "--limit must be at least 1"},
  };
  for (const auto& [filter, message] : cases) {
    const auto problem = history_filter_problem(filter);
    ASSERT_TRUE(problem) << message;
    EXPECT_THAT(*problem, ::testing::StartsWith(message));
  }
  EXPECT_FALSE(history_filter_problem({.state = "configured", .since = "2024-02-29"}));
  EXPECT_EQ(filter_days({.since = "2024-05-02", .until = "2024-06-30"}).first, "20240502");
  EXPECT_EQ(filter_days({.since = "2024-05-02", .until = "2024-06-30"}).last, "20240630");
}

TEST(HistoryQuery, ARunIsOneLineInColumns) {
  std::vector<StoredRun> runs = {stored("20240501-090000-ws-a-00000001", "2024-05-01T09:00:00Z",
                                        "192.168.1.1", "configured", "S1"),
                                 stored("20240502-090000-ws-a-00000002", "2024-05-02T09:05:59Z",
                                        "10.0.0.10", "partly configured", "S1", "line\nbreak")};
  runs.push_back({"workstations/ws-a", "broken", "not json"});
  const SelectedRuns selected = select_runs(runs, {}, {});
  EXPECT_THAT(selected.unreadable, ElementsAre(::testing::HasSubstr("broken: run.json is")));
  EXPECT_THAT(run_lines(selected.runs),
              ElementsAre("2024-05-02 09:05  10.0.0.10:22    Zyxel AX 7501  Best Practice V4  "
                          "line\\nbreak        failed     partly configured  "
                          "20240502-090000-ws-a-00000002",
                          "2024-05-01 09:00  192.168.1.1:22  Zyxel AX 7501  Best Practice V4  "
                          "customer-4711.csv  completed  configured         "
                          "20240501-090000-ws-a-00000001"));
}

}  // namespace
}  // namespace cpe
