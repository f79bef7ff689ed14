// The window's run life cycle without widgets: one worker at a time, a stop reaches its token,
// and the window can always wait for it.
#include "gui/run_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace cpe {
namespace {

using namespace std::chrono_literals;

TEST(RunController, OneWorkerAtATimeAndAStopReachesItsToken) {
  RunController run;
  std::atomic<bool> saw_stop{false};
  std::atomic<int> started{0};
  std::atomic<std::thread::id> worker_thread{};
  run.start([&](const std::shared_ptr<CancelToken>& token) {
    ++started;
    worker_thread = std::this_thread::get_id();
    while (!token->cancelled()) std::this_thread::sleep_for(1ms);
    saw_stop = true;
  });
  EXPECT_TRUE(run.in_progress());
  run.start([&](const std::shared_ptr<CancelToken>&) { ++started; });  // ignored: one at a time
  EXPECT_FALSE(run.stop_requested());
  run.request_stop();
  EXPECT_TRUE(run.stop_requested());
  run.finish();  // joins the worker
  EXPECT_TRUE(saw_stop);
  EXPECT_EQ(started, 1);
  EXPECT_NE(worker_thread.load(), std::this_thread::get_id());
  EXPECT_FALSE(run.in_progress());
  EXPECT_FALSE(run.stop_requested()) << "the next run starts without a stop";
}

TEST(RunController, RouterTouchedBelongsToOneRun) {
  RunController run;
  run.start([&](const std::shared_ptr<CancelToken>&) { run.mark_router_touched(); });
  run.finish();
  EXPECT_TRUE(run.router_touched());
  run.start([](const std::shared_ptr<CancelToken>&) {});
  EXPECT_FALSE(run.router_touched());
  run.finish();
}

TEST(RunController, StopAndWaitServesEventsUntilTheWorkerIsDone) {
  RunController run;
  std::atomic<bool> served{false};
  run.start([&](const std::shared_ptr<CancelToken>& token) {
    // The worker's end needs the window's thread, as a pane line does.
    while (!token->cancelled() || !served) std::this_thread::sleep_for(1ms);
  });
  run.stop_and_wait([&] { served = true; });
  EXPECT_TRUE(served);
  run.stop_and_wait([] { FAIL() << "nothing to wait for"; });
}

}  // namespace
}  // namespace cpe
