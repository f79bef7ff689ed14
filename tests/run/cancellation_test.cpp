#include "run/cancellation.h"

#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace cpe
