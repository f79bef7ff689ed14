// Sharing: the workstation branches pushed to a bare repository as the shop's server holds one,
// from one history and from two (two workstations), and the remote's host and port read from its
// URL for the host-key check.
#include "history/history_push.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "history/history_recorder.h"
#include "support/history_repository.h"
#include "support/history_runs.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

TEST(HistoryPush, TheBranchGoesToABareRepositoryAsItIs) {
  const testing::ScratchDir scratch;
  const fs::path remote = scratch / "server.git";
  testing::make_bare_repository(remote);
  HistoryStore store = HistoryStore::open_or_create(scratch / "history");
  for (unsigned i = 0; i < 3; ++i) {
    RunRecord run = testing::sample_run("ws-a", i, testing::utc(2024, 5, 1, 10, i));
    store.commit(std::span(&run, 1));
  }
  push_branches(store, remote.string(), store.branches());
  EXPECT_EQ(testing::branch_history(remote, "workstations/ws-a").tip,
            testing::branch_history(scratch / "history", "workstations/ws-a").tip);
  EXPECT_EQ(testing::branch_history(remote, "workstations/ws-a").commits, 3);
  // Pushing again with nothing new is no failure.
  EXPECT_NO_THROW(push_branches(store, remote.string(), store.branches()));
}

TEST(HistoryPush, TwoWorkstationsShareOneServerEachOnItsBranch) {
  const testing::ScratchDir scratch;
  const fs::path remote = scratch / "server.git";
  testing::make_bare_repository(remote);
  for (const std::string workstation : {"laptop-1", "laptop-2"}) {
    HistoryRecorder recorder({.dir = scratch / workstation, .remote = remote.string()});
    for (unsigned i = 0; i < 3; ++i) {
      recorder.record(testing::sample_run(workstation, i, testing::utc(2024, 5, 1, 10, i)));
      // Each run its own commit and push.
      ASSERT_TRUE(recorder.flush(std::chrono::seconds(30)).finished);
    }
    EXPECT_THAT(recorder.flush(std::chrono::seconds(30)).warnings, ::testing::IsEmpty());
  }
  EXPECT_EQ(testing::branch_history(remote, "workstations/laptop-1").commits, 3);
  EXPECT_EQ(testing::branch_history(remote, "workstations/laptop-2").commits, 3);
  // The server's repository reads as a history of both.
  const auto server = HistoryStore::open_existing(remote);
  ASSERT_TRUE(server);
  EXPECT_THAT(server->branches(),
              ::testing::UnorderedElementsAre("workstations/laptop-1", "workstations/laptop-2"));
  EXPECT_EQ(server->runs().size(), 6u);
  // A laptop holds only its own visits: nothing was fetched.
  EXPECT_EQ(HistoryStore::open_existing(scratch / "laptop-1")->runs().size(), 3u);
}

TEST(HistoryPush, ABranchTheServerHoldsOtherwiseIsRefused) {
  const testing::ScratchDir scratch;
  const fs::path remote = scratch / "server.git";
  testing::make_bare_repository(remote);
  // Two histories that both call themselves ws-a: the second's branch is not the first's.
  for (const std::string name : {"one", "two"}) {
    HistoryStore store = HistoryStore::open_or_create(scratch / name);
    RunRecord run =
        testing::sample_run("ws-a", name == "one" ? 1 : 2, testing::utc(2024, 5, 1, 10, 0));
    store.commit(std::span(&run, 1));
    if (name == "one") {
      push_branches(store, remote.string(), store.branches());
    } else {
      EXPECT_THROW(push_branches(store, remote.string(), store.branches()), HistoryError);
    }
  }
  EXPECT_EQ(testing::branch_history(remote, "workstations/ws-a").tip,
            testing::branch_history(scratch / "one", "workstations/ws-a").tip);
}

TEST(HistoryPush, ARemoteThatCannotBeReachedIsAnErrorNamingIt) {
  const testing::ScratchDir scratch;
  HistoryStore store = HistoryStore::open_or_create(scratch / "history");
  RunRecord run = testing::sample_run("ws-a", 1, testing::utc(2024, 5, 1, 10, 0));
  store.commit(std::span(&run, 1));
  try {
    push_branches(store, (scratch / "nowhere.git").string(), store.branches());
    ADD_FAILURE() << "pushed to nothing";
  } catch (const HistoryError& e) {
    EXPECT_THAT(e.what(), HasSubstr("nowhere.git"));
  }
}

TEST(HistoryPush, TheRemotesHostAndPortAreReadFromItsUrl) {
  struct Case {
    std::string url;
    std::string host;
    int port;
  };
  const std::vector<Case> cases = {
      {"ssh://git@server.shop.test/srv/history.git", "server.shop.test", 22},
      {"ssh://git@127.0.0.1:2222/srv/history.git", "127.0.0.1", 2222},
      {"ssh://[::1]:2200/history", "::1", 2200},
      {"ssh://server/history", "server", 22},
      {"git@server.shop.test:history.git", "server.shop.test", 22},
      {"/srv/history.git", "", 0},
      {"file:///srv/history.git", "", 0},
      {"./a:b/history", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const RemoteHost host = remote_host(c.url);
    EXPECT_EQ(host.host, c.host);
    EXPECT_EQ(host.port, c.port);
  }
}

}  // namespace
}  // namespace cpe
