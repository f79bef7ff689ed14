// Probes of the Google sign-in of `cpe-configure run` as a neighbour on the same machine would
// meet it: what the browser's launcher gets from the tool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli_run.h"

namespace cpe::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The sign-in of a run without token.json starts xdg-open (the recording stand-in, first in
// PATH): it sees neither the password nor its variable, and no descriptor of the run (the
// transcript, the router's SSH socket, the loopback server).
TEST(SignInProbe, TheBrowserLauncherGetsNoSecretAndNoDescriptor) {
  RunFolder folder;
  Scenario scenario;
  scenario.sheet = SheetSource::google;
  scenario.token = TokenFile::absent;
  scenario.consent_wait_s = 1;
  const FaultRig rig(folder, scenario);
  const CliRun run = run_cli(folder, rig, scenario,
                             {"PATH=" + std::string(FAKE_BROWSER_DIR) + ":" + std::getenv("PATH")});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_THAT(run.message_pane, HasSubstr("Run stopped: no Google sign-in arrived within 1 s"));

  const auto recorded = folder / "browser-record.txt";
  for (int i = 0; i < 500 && !fs::exists(recorded); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(recorded)) << "xdg-open was not started";
  const std::string record = read_text(recorded);
  std::vector<std::string> descriptors;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("fd ")) descriptors.push_back(line.substr(3, line.find(' ', 3) - 3));
  }
  EXPECT_THAT(descriptors, UnorderedElementsAre("0", "1", "2")) << record;
  EXPECT_THAT(record, HasSubstr("arg " + rig.google()->auth_uri() + "?"));
  expect_no_secret({{"the launcher's record", record}},
                   {kEmulatorPassword, "CPE_FAULT_PASSWORD", FakeGoogle::kClientSecret});
}

}  // namespace
}  // namespace cpe::testing
