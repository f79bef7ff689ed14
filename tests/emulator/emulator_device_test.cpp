// The emulator behind the Device port, as a preview uses it in-process.
#include "emulator/emulator_device.h"

#include <gtest/gtest.h>

#include "emulator/ssh_server.h"

namespace cpe {
namespace {

const std::string kSuccess(kOperationSucceeded);

TEST(EmulatorDevice, ExecAnswersAndDetachedRequestsStillRun) {
  EmulatorOptions options;
  options.wan_names = std::vector<std::string>{};
  EmulatorDevice device(options);
  EXPECT_EQ(device.host_key_fingerprint(), "");
  EXPECT_EQ(device.exec("cfg wan add --Name IPTV"), kSuccess);
  device.exec_detached("cfg wan add --Name VOIP");
  EXPECT_EQ(device.router().running().entries("wan").size(), 2u);
  device.exec_detached("sys atcd");
  EXPECT_TRUE(device.router().running().entries("wan").empty());
  EXPECT_NE(device.exec("cfg nothing get"), kSuccess);
}

TEST(EmulatorDevice, NothingRunsAfterClose) {
  EmulatorDevice device;
  device.close();
  EXPECT_THROW(device.exec("cfg wan add --Name IPTV"), DeviceError);
  EXPECT_THROW(device.exec_detached("cfg wan add --Name IPTV"), DeviceError);
  EXPECT_EQ(device.router().running().entries("wan").size(), 2u);
}

TEST(EmulatorDevice, EveryConnectOpensAFactoryFreshRouter) {
  EmulatorOptions options;
  options.model = &model_row(kZyxelAX7501);
  const ConnectFn connect = make_emulator_connect(options);
  auto first = connect("192.168.1.1", "22", "root", "ignored");
  ASSERT_EQ(first->exec("cfg wan add --Name IPTV"), kSuccess);
  auto second = connect("192.168.1.1", "22", "root", "ignored");
  EXPECT_EQ(second->exec("cfg wan add --Name IPTV"), kSuccess) << "state leaked between connects";
}

TEST(EmulatorRequestLog, OneLinePerRequestWithControlCharactersEscaped) {
  EXPECT_EQ(log_line("cfg lan edit --Name Default "), "cfg lan edit --Name Default ");
  EXPECT_EQ(log_line("Büro"), "Büro");
  EXPECT_EQ(log_line("a\nb\r\tc\\d\x01\x7f"), "a\\nb\\r\\tc\\\\d\\x01\\x7f");
}

}  // namespace
}  // namespace cpe
