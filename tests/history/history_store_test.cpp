// The history folder through HistoryStore: what one run's folder holds, that no secret reaches
// any object of the repository, the modes of its files, many writers at once, and histories
// that cannot be written.
#include "history/history_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "history/run_files.h"
#include "support/child_process.h"
#include "support/history_repository.h"
#include "support/history_runs.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

TEST(HistoryStore, ARunIsOneCommitHoldingItsRecordAndBothDumps) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  RunRecord run = testing::sample_run("ws-a", 0x1234abcd, testing::utc(2024, 5, 1, 9, 30, 12));
  {
    HistoryStore store = HistoryStore::open_or_create(dir);
    const CommitOutcome done = store.commit(std::span(&run, 1));
    EXPECT_EQ(done.branch, "workstations/ws-a");
    EXPECT_EQ(done.commit_id.size(), 40u);
    EXPECT_TRUE(done.notes.empty());
  }
  const auto store = HistoryStore::open_existing(dir);
  ASSERT_TRUE(store);
  const auto folder = store->find_run("20240501-093012-ws-a-1234abcd");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->folder, "runs/2024/05/01/20240501-093012-ws-a-1234abcd");
  ASSERT_EQ(folder->files.size(), 3u);
  EXPECT_EQ(folder->files[0].name, "run.json");

  const Json record = Json::parse(folder->file("run.json")->content);
  // The report as it was, and the record's own members.
  EXPECT_EQ(record["report_format"], 2);
  EXPECT_EQ(record["outcome"], "completed");
  EXPECT_EQ(record["router_state"], "configured");
  EXPECT_EQ(record["run_id"], "20240501-093012-ws-a-1234abcd");
  EXPECT_EQ(record["started_at"], "2024-05-01T09:30:12Z");
  EXPECT_EQ(record["ended_at"], "2024-05-01T09:31:47Z");
  EXPECT_EQ(record["os_user"], "tech");
  EXPECT_EQ(record["workstation"], "ws-a");
  EXPECT_EQ(record["host_key"], "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
  EXPECT_EQ(record["router_serial"], "S212Y310001");
  EXPECT_EQ(record["sheet_sha256"], std::string(64, 'a'));
  EXPECT_EQ(record["before_dump"], "before.json");
  EXPECT_EQ(record["after_dump"], "after.json");
  EXPECT_EQ(record["problem_list"][0]["command"],
            "cfg voip edit --AuthPassword (removed) --Enable 1");

  // The dumps as the dump writer writes them, every secret-named member "(removed)".
  const Json before = Json::parse(folder->file("before.json")->content);
  EXPECT_EQ(before["DeviceInfo"]["SerialNumber"], "S212Y310001");
  EXPECT_EQ(before["WiFi"]["SSID"][0]["SSID"], "Customer");
  EXPECT_EQ(before["ManagementServer"]["Username"], "cpe");
  EXPECT_EQ(before["ManagementServer"]["Password"], "(removed)");
  EXPECT_EQ(before["WiFi"]["AccessPoint"][0]["Security"]["X_ZYXEL_PSK"], "(removed)");
  EXPECT_EQ(before["WiFi"]["AccessPoint"][0]["Security"]["ModeEnabled"], "WPA2-Personal");
  EXPECT_THAT(folder->file("before.json")->content, HasSubstr("\n  \"DeviceInfo\":{\n"));
  const Json after = Json::parse(folder->file("after.json")->content);
  EXPECT_EQ(after["WiFi"]["SSID"][0]["SSID"], "");

  const testing::BranchHistory history = testing::branch_history(dir, "workstations/ws-a");
  EXPECT_EQ(history.commits, 1);
  ASSERT_FALSE(history.messages.empty());
  EXPECT_EQ(history.messages[0].substr(0, history.messages[0].find('\n')),
            "2024-05-01 09:30 192.168.1.1:22 Zyxel AX 7501 Best Practice V4 "
            "examples/customer-4711.csv: completed, configured");
}

TEST(HistoryStore, NoSecretReachesAnyObjectOfTheRepository) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  HistoryStore store = HistoryStore::open_or_create(dir);
  for (unsigned i = 0; i < 3; ++i) {
    RunRecord run = testing::sample_run("ws-a", i, testing::utc(2024, 5, 1 + i, 10, 0));
    if (i == 1) {
      // A dump that came as a file.
      const fs::path file =
          scratch.write("before.romd.json", testing::dump_with_secrets("S1", "x"));
      run.before_dump = DumpSource::from_file(file.string());
    }
    store.commit(std::span(&run, 1));
  }
  const std::vector<std::string> objects = testing::every_object(dir);
  ASSERT_GE(objects.size(), 3u * 3u);
  int dumps = 0;
  for (const std::string& object : objects) {
    for (const std::string& secret : testing::kSecretValues) {
      EXPECT_THAT(object, Not(HasSubstr(secret)));
    }
    if (object.find("\"SerialNumber\"") != std::string::npos) ++dumps;
  }
  EXPECT_GE(dumps, 4);  // the dumps were there to be searched
}

TEST(HistoryStore, ItsFoldersAndFilesAreTheOwnersOnly) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "shop" / "history";
  HistoryStore store = HistoryStore::open_or_create(dir);
  RunRecord run = testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 10, 0));
  store.commit(std::span(&run, 1));
  run = testing::sample_run("ws-a", 2, testing::utc(2024, 6, 1, 10, 0));
  store.commit(std::span(&run, 1));
  EXPECT_THAT(testing::open_to_others(dir), ::testing::IsEmpty());
}

TEST(HistoryStore, ADumpNotGivenOrNotReadableIsLeftOutAndSaidSo) {
  const testing::ScratchDir scratch;
  HistoryStore store = HistoryStore::open_or_create(scratch / "history");
  struct Case {
    DumpSource before;
    bool stored;
    std::string note;
  };
  const std::vector<Case> cases = {
      {DumpSource{}, false, ""},
      {DumpSource::from_text("{\"a\": "), false, "before.json: the dump is not JSON (line 1"},
      {DumpSource::from_file((scratch / "missing.json").string()), false,
       "before.json: cannot read "},
      {DumpSource::from_text(R"({"Password": "x", "b": [1, 2]})"), true, ""},
  };
  unsigned number = 0;
  for (const Case& c : cases) {
    RunRecord run = testing::sample_run("ws-a", ++number, testing::utc(2024, 5, 1, 10, 0));
    run.before_dump = c.before;
    SCOPED_TRACE(run.run_id);
    const CommitOutcome done = store.commit(std::span(&run, 1));
    const auto folder = store.find_run(run.run_id);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->file("before.json") != nullptr, c.stored);
    EXPECT_NE(folder->file("after.json"), nullptr);
    const Json record = Json::parse(folder->file("run.json")->content);
    EXPECT_EQ(record["before_dump"], c.stored ? Json("before.json") : Json(nullptr));
    if (c.note.empty()) {
      EXPECT_THAT(done.notes, ::testing::IsEmpty());
    } else {
      ASSERT_EQ(done.notes.size(), 1u);
      EXPECT_THAT(done.notes[0], HasSubstr(run.run_id + ": " + c.note));
    }
  }
}

TEST(HistoryStore, CommitsFromManyThreadsAreAllKept) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  constexpr int kThreads = 8;
  constexpr int kRunsEach = 10;
  std::vector<std::thread> writers;
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      try {
        // Each its own store, as separate processes would have: the first ones race to create it.
        HistoryStore store = HistoryStore::open_or_create(dir);
        for (int i = 0; i < kRunsEach; ++i) {
          RunRecord run = testing::sample_run("ws-a", static_cast<unsigned>(t * 1000 + i),
                                              testing::utc(2024, 5, 1, 10, t, i));
          store.commit(std::span(&run, 1));
        }
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  const auto store = HistoryStore::open_existing(dir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->runs().size(), static_cast<std::size_t>(kThreads * kRunsEach));
  EXPECT_EQ(testing::branch_history(dir, "workstations/ws-a").commits, kThreads * kRunsEach);
}

// The first commit of a branch is where writers race hardest: none of them finds a tip. Each
// round is a fresh history with one commit from each writer, started together.
TEST(HistoryStore, FirstCommitsRacingForANewBranchAreAllKept) {
  const testing::ScratchDir scratch;
  constexpr int kWriters = 8;
  constexpr int kRounds = 25;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path dir = scratch / ("history-" + std::to_string(round));
    HistoryStore::open_or_create(dir);
    std::vector<std::optional<HistoryStore>> stores(kWriters);
    for (auto& store : stores) store = HistoryStore::open_existing(dir);
    std::atomic<int> waiting{kWriters};
    std::vector<std::string> failures(kWriters);
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t) {
      writers.emplace_back([&, t] {
        RunRecord run = testing::sample_run("ws-a", static_cast<unsigned>(round * 100 + t),
                                            testing::utc(2024, 5, 2, 10, round, t));
        --waiting;
        while (waiting.load() > 0) std::this_thread::yield();
        try {
          stores[t]->commit(std::span(&run, 1));
        } catch (const std::exception& e) {
          failures[t] = e.what();
        }
      });
    }
    for (std::thread& writer : writers) writer.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    ASSERT_EQ(testing::branch_history(dir, "workstations/ws-a").commits, kWriters)
        << "round " << round;
  }
}

TEST(HistoryStore, CommitsFromTwoProcessesAreAllKept) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  constexpr int kRunsEach = 25;
  std::vector<std::thread> processes;
  std::vector<int> statuses(2, -1);
  for (int p = 0; p < 2; ++p) {
    processes.emplace_back([&, p] {
      statuses[p] = testing::run_program({HISTORY_WRITER, dir.string(), "ws-a",
                                          std::to_string(p * 1000), std::to_string(kRunsEach)},
                                         {}, std::chrono::seconds(60))
                        .exit_code;
    });
  }
  for (std::thread& process : processes) process.join();
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  const auto store = HistoryStore::open_existing(dir);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->runs().size(), static_cast<std::size_t>(2 * kRunsEach));
}

TEST(HistoryStore, AHeldBranchIsWaitedForThenGivenUpWithTheLockNamed) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  HistoryStore store = HistoryStore::open_or_create(dir);
  RunRecord first = testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 10, 0));
  store.commit(std::span(&first, 1));
  const fs::path lock = dir / "refs" / "heads" / "workstations" / "ws-a.lock";

  // Released while the commit waits: the commit goes in.
  std::ofstream(lock) << "held";
  std::thread release([&lock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fs::remove(lock);
  });
  RunRecord second = testing::sample_run("ws-a", 2, testing::utc(2024, 5, 1, 11, 0));
  EXPECT_NO_THROW(store.commit(std::span(&second, 1), std::chrono::seconds(10)));
  release.join();
  EXPECT_EQ(testing::branch_history(dir, "workstations/ws-a").commits, 2);

  // Held for good: given up after the wait, naming the lock file.
  std::ofstream(lock) << "held";
  RunRecord third = testing::sample_run("ws-a", 3, testing::utc(2024, 5, 1, 12, 0));
  try {
    store.commit(std::span(&third, 1), std::chrono::milliseconds(200));
    ADD_FAILURE() << "committed past a held lock";
  } catch (const HistoryError& e) {
    EXPECT_THAT(e.what(), HasSubstr("stayed locked"));
    EXPECT_THAT(e.what(), HasSubstr(lock.string()));
  }
}

TEST(HistoryStore, AHistoryThatCannotBeWrittenIsAnErrorNamingWhy) {
  const testing::ScratchDir scratch;
  struct Case {
    std::string name;
    std::function<fs::path()> make;  // the history folder
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a file where the folder should be",
       [&] { return scratch.write("plain-file", "not a folder"); }, "is not a history"},
      {"a folder below a file",
       [&] {
         scratch.write("blocker", "x");
         return scratch / "blocker" / "history";
       },
       "cannot create"},
      {"a folder that is not a repository",
       [&] {
         fs::create_directories(scratch / "other");
         scratch.write("other/notes.txt", "x");
         return scratch / "other";
       },
       "is not a history"},
      {"objects that cannot be written",
       [&] {
         const fs::path dir = scratch / "no-objects";
         { HistoryStore::open_or_create(dir); }
         fs::remove_all(dir / "objects");
         std::ofstream(dir / "objects") << "x";
         return dir;
       },
       ""},
      {"a branch that names no commit",
       [&] {
         const fs::path dir = scratch / "bad-ref";
         {
           HistoryStore store = HistoryStore::open_or_create(dir);
           RunRecord run = testing::sample_run("ws-a", 9, testing::utc(2024, 5, 1, 10, 0));
           store.commit(std::span(&run, 1));
         }
         std::ofstream(dir / "refs" / "heads" / "workstations" / "ws-a")
             << "0123456789012345678901234567890123456789\n";
         return dir;
       },
       "cannot read workstations/ws-a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = c.make();
    RunRecord run = testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 10, 0));
    try {
      HistoryStore store = HistoryStore::open_or_create(dir);
      store.commit(std::span(&run, 1), std::chrono::milliseconds(100));
      ADD_FAILURE() << "recorded";
    } catch (const HistoryError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
  }
}

TEST(HistoryStore, ARunsDumpsAreWrittenOutForTheDiff) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  RunRecord run = testing::sample_run("ws-a", 0xabc, testing::utc(2024, 5, 1, 9, 30, 12));
  RunRecord without = testing::sample_run("ws-a", 0xdef, testing::utc(2024, 5, 2, 9, 30, 12));
  without.before_dump = {};
  {
    HistoryStore store = HistoryStore::open_or_create(dir);
    store.commit(std::span(&run, 1));
    store.commit(std::span(&without, 1));
  }
  const auto files = extract_run_dumps(dir, run.run_id, scratch / "diff");
  ASSERT_TRUE(files);
  EXPECT_EQ(files->before, scratch / "diff" / (run.run_id + ".before.json"));
  EXPECT_EQ(files->after, scratch / "diff" / (run.run_id + ".after.json"));
  EXPECT_EQ(Json::parse(testing::read_file(files->before))["WiFi"]["SSID"][0]["SSID"], "Customer");
  EXPECT_EQ(Json::parse(testing::read_file(files->after))["WiFi"]["SSID"][0]["SSID"], "");
  EXPECT_THAT(testing::open_to_others(scratch / "diff"), ::testing::IsEmpty());

  const auto only_after = extract_run_dumps(dir, without.run_id, scratch / "diff");
  ASSERT_TRUE(only_after);
  EXPECT_TRUE(only_after->before.empty());
  EXPECT_FALSE(only_after->after.empty());

  EXPECT_FALSE(extract_run_dumps(dir, "20240501-093012-ws-a-00000000", scratch / "diff"));
  EXPECT_FALSE(extract_run_dumps(scratch / "no-history", run.run_id, scratch / "diff"));
  EXPECT_THROW(extract_run_dumps(dir, "../../etc", scratch / "diff"), std::invalid_argument);
}

TEST(HistoryStore, BranchNamesAreMadeFromAnyHostName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ws-a", "workstations/ws-a"},
      {"laptop.shop.example", "workstations/laptop.shop.example"},
      {"", "workstations/unknown"},
      {".hidden", "workstations/-hidden"},
      {"a..b", "workstations/a-.b"},
      {"x.lock", "workstations/x.loc-"},
      {"sp ace/slash~", "workstations/sp-ace-slash-"},
  };
  for (const auto& [host, branch] : cases) EXPECT_EQ(workstation_branch(host), branch) << host;
}

}  // namespace
}  // namespace cpe
