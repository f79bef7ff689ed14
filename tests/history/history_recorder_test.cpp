// The recorder: runs handed over from many threads are all committed (those that arrive
// together in one commit), a history that cannot be written or pushed gives a warning and never
// throws, and commits a push missed go with the next one.
#include "history/history_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "history/history_store.h"
#include "support/history_repository.h"
#include "support/history_runs.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

std::size_t runs_in(const fs::path& dir) {
  const auto store = HistoryStore::open_existing(dir);
  return store ? store->runs().size() : 0;
}

TEST(HistoryRecorder, RunsFromManyThreadsAreAllRecorded) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  constexpr int kThreads = 10;
  constexpr int kRunsEach = 8;
  std::vector<std::shared_future<RecordOutcome>> outcomes(kThreads * kRunsEach);
  {
    HistoryRecorder recorder({.dir = dir});
    std::vector<std::thread> jobs;
    for (int t = 0; t < kThreads; ++t) {
      jobs.emplace_back([&, t] {
        for (int i = 0; i < kRunsEach; ++i) {
          outcomes[t * kRunsEach + i] = recorder.record(testing::sample_run(
              "ws-a", static_cast<unsigned>(t * 100 + i), testing::utc(2024, 5, 1, 10, t, i)));
        }
      });
    }
    for (std::thread& job : jobs) job.join();
    const RecorderFlush flushed = recorder.flush(std::chrono::seconds(60));
    EXPECT_TRUE(flushed.finished);
    EXPECT_THAT(flushed.warnings, ::testing::IsEmpty());
  }
  for (const auto& outcome : outcomes) {
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(outcome.get().recorded);
    EXPECT_FALSE(outcome.get().pushed);  // no remote
    EXPECT_EQ(outcome.get().commit_id.size(), 40u);
  }
  EXPECT_EQ(runs_in(dir), static_cast<std::size_t>(kThreads * kRunsEach));
  const int commits = testing::branch_history(dir, "workstations/ws-a").commits;
  EXPECT_GE(commits, 1);
  EXPECT_LE(commits, kThreads * kRunsEach);
}

TEST(HistoryRecorder, RunsThatArriveTogetherGoIntoOneCommitEachInItsFolder) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  {
    HistoryStore store = HistoryStore::open_or_create(dir);
    RunRecord first = testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 9, 0));
    store.commit(std::span(&first, 1));
  }
  // The branch is held while the runs arrive: they wait together for the same commit.
  const fs::path lock = dir / "refs" / "heads" / "workstations" / "ws-a.lock";
  std::ofstream(lock) << "held";
  HistoryRecorder recorder({.dir = dir});
  std::vector<std::shared_future<RecordOutcome>> outcomes;
  for (unsigned i = 2; i <= 6; ++i) {
    outcomes.push_back(
        recorder.record(testing::sample_run("ws-a", i, testing::utc(2024, 5, 1, 10, i))));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  fs::remove(lock);
  ASSERT_TRUE(recorder.flush(std::chrono::seconds(30)).finished);
  EXPECT_EQ(runs_in(dir), 6u);
  const testing::BranchHistory history = testing::branch_history(dir, "workstations/ws-a");
  // The first run may have been taken on its own before the others came.
  EXPECT_LE(history.commits, 3);
  ASSERT_FALSE(history.messages.empty());
  EXPECT_THAT(history.messages[0], HasSubstr(" runs:\n2024-05-01 10:0"));
  EXPECT_EQ(outcomes.back().get().commit_id, outcomes[outcomes.size() - 2].get().commit_id);
}

TEST(HistoryRecorder, RecordingNeverWaitsForTheHistory) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  { HistoryStore::open_or_create(dir); }
  const fs::path lock = dir / "refs" / "heads" / "workstations" / "ws-a.lock";
  fs::create_directories(lock.parent_path());
  std::ofstream(lock) << "held";
  HistoryRecorder recorder({.dir = dir, .lock_wait = std::chrono::milliseconds(500)});
  // A held branch holds up the recorder's thread, never the run that hands a record over.
  const auto start = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < 20; ++i) {
    recorder.record(testing::sample_run("ws-a", i, testing::utc(2024, 5, 1, 10, i)));
  }
  const auto handed_over = std::chrono::steady_clock::now() - start;
  EXPECT_LT(handed_over, std::chrono::milliseconds(400));
  const RecorderFlush gave_up = recorder.flush(std::chrono::seconds(30));
  EXPECT_TRUE(gave_up.finished);
  ASSERT_FALSE(gave_up.warnings.empty());
  EXPECT_THAT(gave_up.warnings[0], StartsWith("History not recorded: the branch workstations/ws-a "
                                              "stayed locked"));
}

TEST(HistoryRecorder, AHistoryThatCannotBeWrittenIsAWarningNeverAThrow) {
  const testing::ScratchDir scratch;
  scratch.write("blocker", "a file, not a folder");
  const fs::path corrupt = scratch / "corrupt";
  {
    HistoryStore store = HistoryStore::open_or_create(corrupt);
    RunRecord run = testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 10, 0));
    store.commit(std::span(&run, 1));
  }
  std::ofstream(corrupt / "HEAD") << "garbage";
  std::ofstream(corrupt / "refs" / "heads" / "workstations" / "ws-a") << "garbage\n";
  struct Case {
    std::string name;
    fs::path dir;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"unwritable", scratch / "blocker" / "history", "History not recorded: cannot create "},
      {"corrupt", corrupt, "History not recorded: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryRecorder recorder({.dir = c.dir, .lock_wait = std::chrono::milliseconds(100)});
    std::shared_future<RecordOutcome> outcome;
    EXPECT_NO_THROW(
        outcome = recorder.record(testing::sample_run("ws-a", 2, testing::utc(2024, 5, 1, 11, 0))));
    const RecorderFlush flushed = recorder.flush(std::chrono::seconds(30));
    EXPECT_TRUE(flushed.finished);
    ASSERT_EQ(flushed.warnings.size(), 1u);
    EXPECT_THAT(flushed.warnings[0], StartsWith(c.reason));
    EXPECT_FALSE(outcome.get().recorded);
    EXPECT_THAT(outcome.get().warnings, ElementsAre(flushed.warnings[0]));
    // Taken once: the next flush has nothing more to say.
    EXPECT_THAT(recorder.flush(std::chrono::seconds(1)).warnings, ::testing::IsEmpty());
  }
}

TEST(HistoryRecorder, ARunThatCannotBeStoredKeepsNoOtherOut) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  { HistoryStore::open_or_create(dir); }
  const fs::path lock = dir / "refs" / "heads" / "workstations" / "ws-a.lock";
  fs::create_directories(lock.parent_path());
  std::ofstream(lock) << "held";
  HistoryRecorder recorder({.dir = dir});
  auto good = recorder.record(testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 10, 0)));
  RunRecord bad = testing::sample_run("ws-a", 2, testing::utc(2024, 5, 1, 10, 1));
  bad.report_json = "not a report";
  auto refused = recorder.record(bad);
  auto also_good = recorder.record(testing::sample_run("ws-a", 3, testing::utc(2024, 5, 1, 10, 2)));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  fs::remove(lock);
  const RecorderFlush flushed = recorder.flush(std::chrono::seconds(30));
  EXPECT_TRUE(good.get().recorded);
  EXPECT_TRUE(also_good.get().recorded);
  EXPECT_FALSE(refused.get().recorded);
  ASSERT_EQ(flushed.warnings.size(), 1u);
  EXPECT_THAT(flushed.warnings[0], StartsWith("History not recorded: the run's report is not"));
  EXPECT_EQ(runs_in(dir), 2u);
}

TEST(HistoryRecorder, AFailedPushKeepsTheCommitsForTheNextPush) {
  const testing::ScratchDir scratch;
  const fs::path dir = scratch / "history";
  const fs::path remote = scratch / "server" / "history.git";
  HistoryRecorder recorder({.dir = dir, .remote = remote.string()});
  auto first = recorder.record(testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 10, 0)));
  const RecorderFlush failed = recorder.flush(std::chrono::seconds(30));
  EXPECT_TRUE(first.get().recorded);
  EXPECT_FALSE(first.get().pushed);
  ASSERT_EQ(failed.warnings.size(), 1u);
  EXPECT_THAT(failed.warnings[0], StartsWith("History not pushed: "));

  // The server's repository now exists: the next run's push takes both commits.
  fs::create_directories(remote.parent_path());
  testing::make_bare_repository(remote);
  auto second = recorder.record(testing::sample_run("ws-a", 2, testing::utc(2024, 5, 1, 11, 0)));
  const RecorderFlush pushed = recorder.flush(std::chrono::seconds(30));
  EXPECT_THAT(pushed.warnings, ::testing::IsEmpty());
  EXPECT_TRUE(second.get().pushed);
  EXPECT_EQ(testing::branch_history(remote, "workstations/ws-a").commits, 2);
  EXPECT_EQ(testing::branch_history(remote, "workstations/ws-a").tip,
            testing::branch_history(dir, "workstations/ws-a").tip);
}

}  // namespace
}  // namespace cpe
