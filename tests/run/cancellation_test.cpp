#include "run/cancellation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/fake_ports.h"

namespace cpe {
namespace {

using namespace std::chrono_literals;

TEST(SleepingPacer, ScaleZeroDoesNotWaitButStillSeesTheStop) {
  auto token = std::make_shared<CancelToken>();
  SleepingPacer pacer(0, token);
  EXPECT_NO_THROW(pacer.pause(1000s));
  token->cancel();
  EXPECT_THROW(pacer.pause(500ms), RunCancelled);
}

TEST(SleepingPacer, StopEndsALongPauseEarly) {
  auto token = std::make_shared<CancelToken>();
  SleepingPacer pacer(1, token);
  std::thread stopper([token] {
    std::this_thread::sleep_for(20ms);
    token->cancel();
  });
  EXPECT_THROW(pacer.pause(std::chrono::hours(1)), RunCancelled);
  stopper.join();
}

TEST(CancellableDevice, RefusesCommandsAfterTheStop) {
  testing::Events events;
  auto token = std::make_shared<CancelToken>();
  CancellableDevice device(std::make_unique<testing::FakeDevice>(events), token);
  EXPECT_EQ(device.exec("cfg wan get"), testing::kSucceeded);
  token->cancel();
  EXPECT_THROW(device.exec("cfg lan edit"), RunCancelled);
  EXPECT_THROW(device.exec_detached("sys atcr"), RunCancelled);
  EXPECT_EQ(events, (testing::Events{"exec cfg wan get"}));
  device.close();
  EXPECT_EQ(events.back(), "close");
}

// A hang-up stops a run that has not cleared the router (with its own text), and only is noted
// once the clearing has begun; the operator's stop still stops it then.
TEST(CancelToken, HangUpStopsOnlyBeforeTheClearing) {
  auto before = std::make_shared<CancelToken>();
  EXPECT_TRUE(before->hang_up());
  EXPECT_TRUE(before->cancelled());
  try {
    before->begin_clearing();
    ADD_FAILURE() << "the clearing began after a hang-up";
  } catch (const RunCancelled& e) {
    EXPECT_EQ(std::string(e.what()), kHangUpStop);
  }
  SleepingPacer pacer(0, before);
  try {
    pacer.pause(1ms);
    ADD_FAILURE() << "the pause went on after a hang-up";
  } catch (const RunCancelled& e) {
    EXPECT_EQ(std::string(e.what()), kHangUpStop);
  }

  auto after = std::make_shared<CancelToken>();
  int noted = 0;
  const std::uint64_t key = after->begin_clearing([&noted] { ++noted; });
  EXPECT_FALSE(after->hang_up());
  EXPECT_FALSE(after->cancelled());
  EXPECT_EQ(noted, 1);
  after->forget_hang_ups(key);
  EXPECT_FALSE(after->hang_up());
  EXPECT_EQ(noted, 1);
  after->cancel();
  EXPECT_TRUE(after->cancelled());
  EXPECT_EQ(after->stop_text(), RunCancelled().what());

  auto stopped = std::make_shared<CancelToken>();
  stopped->cancel();
  EXPECT_THROW(stopped->begin_clearing(), RunCancelled);
}

// A stop with its own reason (SIGTERM from a supervisor) is told as such wherever the run stops,
// also by a connection that saw only that it was stopped; the first stop's reason stands.
TEST(CancelToken, AStopWithAReasonIsToldByThatReason) {
  auto token = std::make_shared<CancelToken>();
  token->cancel(std::string(kTerminatedStop));
  token->cancel();
  EXPECT_EQ(token->stop_text(), kTerminatedStop);
  try {
    token->begin_clearing();
    ADD_FAILURE() << "a stopped token let the clearing begin";
  } catch (const RunCancelled& e) {
    EXPECT_EQ(std::string(e.what()), kTerminatedStop);
  }

  // The stop arrives while the connection waits for an answer: the connection knows only that it
  // was stopped, the token why.
  struct WaitingDevice : Device {
    explicit WaitingDevice(std::shared_ptr<CancelToken> t) : token(std::move(t)) {}
    std::string exec(const std::string&) override {
      token->cancel(std::string(kTerminatedStop));
      throw RunCancelled();
    }
    void exec_detached(const std::string& command) override { exec(command); }
    std::string host_key_fingerprint() const override { return {}; }
    void close() override {}
    std::shared_ptr<CancelToken> token;
  };
  for (const bool detached : {false, true}) {
    auto waiting = std::make_shared<CancelToken>();
    CancellableDevice device(std::make_unique<WaitingDevice>(waiting), waiting);
    try {
      if (detached) {
        device.exec_detached("sys atcd");
      } else {
        device.exec("cfg wan get");
      }
      ADD_FAILURE() << "the connection's stop was lost";
    } catch (const RunCancelled& e) {
      EXPECT_EQ(std::string(e.what()), kTerminatedStop) << detached;
    }
  }
}

// Several runs on one token (a batch): a hang-up that stops nothing tells each run that has
// cleared its router and is still registered, and no other.
TEST(CancelToken, AHangUpThatStopsNothingTellsEveryClearedRun) {
  auto shared = std::make_shared<CancelToken>();
  std::vector<int> told(3, 0);
  const std::uint64_t first = shared->begin_clearing([&told] { ++told[0]; });
  const std::uint64_t second = shared->begin_clearing([&told] { ++told[1]; });
  shared->tell_hang_up();
  EXPECT_EQ(told, (std::vector<int>{1, 1, 0}));
  shared->forget_hang_ups(first);
  const std::uint64_t third = shared->begin_clearing([&told] { ++told[2]; });
  shared->tell_hang_up();
  EXPECT_EQ(told, (std::vector<int>{1, 2, 1}));
  EXPECT_NE(second, third);
  EXPECT_FALSE(shared->cancelled());
  // Without anything to register no key is given.
  EXPECT_EQ(shared->begin_clearing(), 0u);
}

// A held token keeps the run at its next pause and command until it is let go, or stopped.
TEST(CancelToken, AHoldKeepsTheRunAtItsNextPauseUntilReleasedOrStopped) {
  for (const bool stop : {false, true}) {
    auto token = std::make_shared<CancelToken>();
    SleepingPacer pacer(0, token);
    token->hold();
    std::atomic<bool> passed{false};
    std::atomic<bool> cancelled{false};
    std::thread run([&] {
      try {
        pacer.pause(1ms);
        passed = true;
      } catch (const RunCancelled&) {
        cancelled = true;
      }
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(passed || cancelled) << "the pause went on while held";
    if (stop) {
      token->cancel();
    } else {
      token->release();
    }
    run.join();
    EXPECT_EQ(passed, !stop);
    EXPECT_EQ(cancelled, stop);
  }
}

}  // namespace
}  // namespace cpe
