// `cpe-configure history` through the command line, on a history made in the test's own folder:
// the filters, the JSON list, one run shown, a push by hand, and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "history/history_store.h"
#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/history_runs.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

class HistoryCommand : public testing::CliFolder {
 protected:
  HistoryCommand() : CliFolder("cpe_history_cli_") {}

  void SetUp() override {
    CliFolder::SetUp();
    std::ofstream(dir / "settings.json") << R"({"history_dir": "history", "history_remote": ")" +
                                                (dir / "server.git").string() + R"("})";
    HistoryStore store = HistoryStore::open_or_create(dir / "history");
    struct Visit {
      unsigned number;
      int day;
      std::string router;
      std::string state;
      std::string sheet;
    };
    const std::vector<Visit> visits = {
        {1, 1, "192.168.1.1", "configured", "examples/customer-4711.csv"},
        {2, 3, "192.168.001.001", "untouched", "1AbCdEfGh"},
        {3, 2, "localhost", "partly configured", "examples/customer-0815.csv"},
        {4, 4, "10.0.0.1", "configured", "examples/customer-0815.csv"},
    };
    for (const Visit& v : visits) {
      RunRecord run = testing::sample_run(
          "ws-a", v.number, testing::utc(2024, 5, static_cast<unsigned>(v.day), 9, 0));
      run.router = v.router;
      run.router_state = v.state;
      run.sheet = v.sheet;
      auto report = nlohmann::ordered_json::parse(run.report_json);
      report["router"] = v.router;
      report["router_state"] = v.state;
      report["sheet"] = v.sheet;
      run.report_json = report.dump();
      run.router_serial = v.number == 4 ? "S-OTHER" : "S-FIRST";
      store.commit(std::span(&run, 1));
      ids[v.number] = run.run_id;
    }
  }

  testing::RunResult history(std::vector<std::string> args, const std::string& err_file = "") {
    args.insert(args.begin(), {"env", "-C", dir.string(), CPE_CONFIGURE, "history"});
    return testing::run_program(args, {}, std::chrono::seconds(60),
                                err_file.empty() ? (dir / "stderr.txt").string() : err_file);
  }

  // The RUN-IDs the listing gives, in its order.
  std::vector<std::string> listed(const std::vector<std::string>& args) {
    const testing::RunResult result = history(args);
    EXPECT_EQ(result.exit_code, 0) << testing::read_whole_file(dir / "stderr.txt");
    std::vector<std::string> out;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      out.push_back(line.substr(line.rfind(' ') + 1));
    }
    return out;
  }

  std::map<unsigned, std::string> ids;
};

TEST_F(HistoryCommand, FiltersChooseTheRunsNewestFirst) {
  struct Case {
    std::vector<std::string> args;
    std::vector<unsigned> expected;
  };
  const std::vector<Case> cases = {
      {{}, {4, 2, 3, 1}},
      {{"--router", "192.168.1.1"}, {2, 1}},
      {{"--router", "127.0.0.1"}, {3}},  // "localhost" as the run wrote it
      {{"--host-key", "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"}, {4, 2, 3, 1}},
      {{"--host-key", "SHA256:AAAAztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s"}, {}},
      {{"--sheet", "0815"}, {4, 3}},
      {{"--sheet", "1abcdefgh"}, {2}},
      {{"--serial", "s-other"}, {4}},
      {{"--state", "partly configured"}, {3}},
      {{"--state", "configured"}, {4, 1}},
      {{"--since", "2024-05-02", "--until", "2024-05-03"}, {2, 3}},
      {{"--limit", "2"}, {4, 2}},
      {{"--sheet", "0815", "--state", "configured", "--limit", "5"}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> expected;
    for (const unsigned n : c.expected) expected.push_back(ids[n]);
    EXPECT_EQ(listed(c.args), expected);
  }
}

TEST_F(HistoryCommand, ALineNamesTimeRouterDeviceSheetOutcomeStateAndRunId) {
  const testing::RunResult result = history({"--limit", "1"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out,
            "2024-05-04 09:00  10.0.0.1:22  Zyxel AX 7501  Best Practice V4  "
            "examples/customer-0815.csv  completed  configured  " +
                ids[4] + "\n");
}

TEST_F(HistoryCommand, JsonIsTheListOfRunRecords) {
  const testing::RunResult result = history({"--format", "json", "--state", "configured"});
  EXPECT_EQ(result.exit_code, 0);
  const auto list = nlohmann::ordered_json::parse(result.out);
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["run_id"], ids[4]);
  EXPECT_EQ(list[1]["run_id"], ids[1]);
  EXPECT_EQ(list[0]["os_user"], "tech");
  EXPECT_EQ(list[0]["before_dump"], "before.json");
  // Nothing matches: an empty list, still JSON.
  EXPECT_EQ(history({"--format", "json", "--serial", "none"}).out, "[]\n");
}

TEST_F(HistoryCommand, ShowPrintsTheRecordAndItsFiles) {
  const testing::RunResult result = history({"show", ids[3]});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_THAT(result.out, StartsWith("{\n  \"report_format\":2,"));
  EXPECT_THAT(result.out, HasSubstr("\"run_id\":\"" + ids[3] + "\""));
  EXPECT_THAT(result.out, HasSubstr("\nFiles in runs/2024/05/02/" + ids[3] +
                                    " (workstations/ws-a):\n  run.json  "));
  EXPECT_THAT(result.out, HasSubstr("\n  before.json  "));
  EXPECT_THAT(result.out, HasSubstr("\n  after.json  "));
}

TEST_F(HistoryCommand, PushSendsTheBranchToTheRemote) {
  const testing::RunResult failed = history({"push"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_THAT(testing::read_whole_file(dir / "stderr.txt"), StartsWith("History not pushed: "));
  { HistoryStore::open_or_create(dir / "server.git"); }
  const testing::RunResult pushed = history({"push"});
  EXPECT_EQ(pushed.exit_code, 0);
  EXPECT_EQ(pushed.out, "Pushed workstations/ws-a to " + (dir / "server.git").string() + "\n");
  EXPECT_EQ(HistoryStore::open_existing(dir / "server.git")->runs().size(), 4u);
}

TEST_F(HistoryCommand, BadInputIsRefusedWithExitStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--since", "2024-13-01"}, "--since: \"2024-13-01\" is not a date YYYY-MM-DD (UTC)"},
      {{"--until", "yesterday"}, "--until: \"yesterday\" is not a date"},
      {{"--state", "done"}, "--state: done not in"},
      {{"--limit", "0"}, "--limit"},
      {{"show", "20240501-bad"}, "\"20240501-bad\" is not a RUN-ID"},
      {{"show", "20240509-090000-ws-a-00000009"}, "holds no run 20240509-090000-ws-a-00000009"},
      {{"list"}, "say \"show RUN-ID\", \"push\" or nothing"},
      {{"show"}, "say \"show RUN-ID\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const testing::RunResult result = history(c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(testing::read_whole_file(dir / "stderr.txt"), HasSubstr(c.message));
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(HistoryCommand, WithoutAHistoryFolderTheHistoryIsOff) {
  std::ofstream(dir / "settings.json") << "{}";
  const testing::RunResult result = history({});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_THAT(testing::read_whole_file(dir / "stderr.txt"),
              HasSubstr("the history is off: set history_dir"));
  // A history folder that is no history is said, not taken for an empty one.
  fs::create_directories(dir / "notes");
  std::ofstream(dir / "notes" / "a.txt") << "x";
  std::ofstream(dir / "settings.json") << R"({"history_dir": "notes"})";
  EXPECT_EQ(history({}).exit_code, 1);
  EXPECT_THAT(testing::read_whole_file(dir / "stderr.txt"), HasSubstr("is not a history"));
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// diff takes RUN-IDs from the history the settings name: one run's dumps before and after, or
// the dumps read at the end of two visits.
TEST_F(HistoryCommand, DiffComparesTheDumpsOfRunsInTheHistory) {
  const auto diff = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"env", "-C", dir.string(), CPE_CONFIGURE, "diff"});
    return testing::run_program(args, {}, std::chrono::seconds(60), (dir / "stderr.txt").string());
  };
  const testing::RunResult one = diff({ids[3]});
  EXPECT_EQ(one.exit_code, 1) << testing::read_whole_file(dir / "stderr.txt");
  EXPECT_EQ(one.out, "~ /WiFi/SSID/0/SSID: \"Customer\" -> \"\"\n1 changed, 0 added, 0 removed\n");

  const testing::RunResult two = diff({ids[1], ids[4]});
  EXPECT_EQ(two.exit_code, 1);
  EXPECT_THAT(two.out, HasSubstr("~ /DeviceInfo/SerialNumber: \"S212Y310001\" -> \"S212Y310004\""));

  const std::string unknown = "20240501-093012-ws-a-0000ffff";
  const testing::RunResult missing = diff({unknown});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_THAT(testing::read_whole_file(dir / "stderr.txt"), HasSubstr("holds no run " + unknown));
}

}  // namespace
}  // namespace cpe
