#include "run/transcript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/models.h"
#include "support/fake_ports.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Transcript, RecordsPaneLinesCommandsAndAnswersWithoutThePassword) {
  const fs::path dir = fs::temp_directory_path() / ("cpe_transcript_" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string password = "Pw-echoed-9";
  RunInputs inputs{std::string(kBestPracticeV4),
                   std::string(kZyxelAX7501),
                   "10.0.0.1/../x",
                   "22",
                   "root",
                   password,
                   "doc",
                   "cpe-config"};
  testing::Events events;
  testing::FakeOperator op(events);
  testing::FakePacer pacer(events);
  testing::FakeSheet sheet(events);
  sheet.grid = Grid(200, Row{"", "", "", "", "true", ""});
  std::ostringstream console;
  fs::path written;
  {
    Transcript transcript(dir, inputs);
    written = transcript.path();
    ConnectFn connect = [&](const std::string&, const std::string&, const std::string&,
                            const std::string&) -> std::unique_ptr<Device> {
      auto device = std::make_unique<testing::FakeDevice>(events);
      // A device that echoes the password must not carry it into the transcript.
      device->answer = [password](const std::string& c) {
        if (c == "zycli cfgdump romd") return std::string("{}");
        return c == "sys atcd" ? "login " + password : testing::kSucceeded;
      };
      device->fingerprint = "SHA256:xyz";
      return device;
    };
    TranscriptOperator logged(op, transcript);
    RunPorts ports{with_transcript(connect, transcript), sheet, logged, pacer, console};
    ASSERT_EQ(do_the_dance(inputs, ports).outcome, RunOutcome::completed);
  }
  EXPECT_EQ(written.parent_path(), dir) << "the address cannot steer the file elsewhere";
  const std::string text = read(written);
  EXPECT_THAT(text, HasSubstr("router  | 10.0.0.1/../x port 22 user root"));
  EXPECT_THAT(text, HasSubstr("connected, host key SHA256:xyz"));
  EXPECT_THAT(
      text,
      HasSubstr(">       | cfg firewall edit --enableDos 1\n<       | Operation succeeded\n"));
  EXPECT_THAT(text, HasSubstr(">&      | sys atcr reboot -f > /dev/null 2>&1 &"));
  EXPECT_THAT(text, HasSubstr("log     | ***** ***** ***** Setting up ACS: ***** ***** ***** "));
  EXPECT_THAT(
      text,
      HasSubstr("message | Successfully finished with ZyCLI \n        |  SSH Connection Closed"));
  EXPECT_THAT(text, HasSubstr("login ********"));
  EXPECT_THAT(text, Not(HasSubstr(password)));
  fs::remove_all(dir);
}

TEST(Transcript, KeepsOnlyTheSizeOfTheDumpWhichHoldsTheRoutersSecrets) {
  const fs::path dir =
      fs::temp_directory_path() / ("cpe_transcript_dump_" + std::to_string(getpid()));
  fs::remove_all(dir);
  RunInputs inputs;
  inputs.router_address = "10.0.0.1";
  inputs.router_password = "ssh-pw";
  const std::string dump =
      R"({"WiFi":{"AccessPoint":[{"Security":{"PreSharedKey":"wifi-key-77"}}]},)"
      R"("X_ZYXEL_LoginCfg":{"LogGp":[{"Account":[{"Password":"supervisor-pw-77"}]}]}})";
  fs::path written;
  {
    Transcript transcript(dir, inputs);
    written = transcript.path();
    testing::Events events;
    auto router = std::make_unique<testing::FakeDevice>(events);
    router->answer = [&](const std::string& c) {
      return c == "zycli cfgdump romd" ? dump : testing::kSucceeded;
    };
    TranscriptDevice device(std::move(router), transcript);
    EXPECT_EQ(device.exec("cfg wan get"), testing::kSucceeded);
    EXPECT_EQ(device.exec("zycli cfgdump romd"), dump) << "the run still gets the whole dump";
  }
  const std::string text = read(written);
  EXPECT_THAT(text, HasSubstr(">       | cfg wan get\n<       | Operation succeeded\n"));
  EXPECT_THAT(text, HasSubstr(">       | zycli cfgdump romd\n#       | answer of " +
                              std::to_string(dump.size()) + " bytes not kept"));
  EXPECT_THAT(text, Not(HasSubstr("wifi-key-77")));
  EXPECT_THAT(text, Not(HasSubstr("supervisor-pw-77")));
  fs::remove_all(dir);
}

TEST(Transcript, UncreatableFolderIsAClearError) {
  RunInputs inputs;
  inputs.router_address = "r";
  EXPECT_THROW(Transcript("/proc/no-such-dir", inputs), std::runtime_error);
}

}  // namespace
}  // namespace cpe
