// The dump before clearing: what the run does with each kind of answer to the dump request sent
// between the sheet check and "sys atcd", under each before_dump setting.
#include "run/before_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/json_writer.h"
#include "core/models.h"
#include "core/romd_dump.h"
#include "files/atomic_write.h"
#include "run/configuration_run.h"
#include "support/fake_ports.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

using testing::Events;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPassword = "s3cret-Pa55";

// A dump with what the cleaning takes out and a serial number below the top.
const std::string kGoodDump =
    R"({"DeviceInfo":{"ModelName":"AX7501","Info":[{"SerialNumber":"S1"}],"SerialNumber":"S2"},)"
    R"("WiFi":{"SSID":[{"SSID":"Home-Net"}],"AccessPoint":[{"Security":{"KeyPassphrase":"wifi-)"
    R"(key-1"}}]},"X_ZYXEL_LoginCfg":{"LogGp":[{"Page":"a"},{"Page":"b","Account":[{"Password":)"
    R"("login-pw-1"}]},{"Page":"c"}]}})";

// What the device does with a dump request before "sys atcd"; the export's gets the good dump.
enum class Answer { good, not_json, too_deep, over_bound, ssid_not_map, not_utf8, time_out, lost };

struct AnswerCase {
  const char* name;
  Answer answer;
  bool readable_fault;  // a warning, and the run goes on (keep) or stops before clearing (require)
  const char* reason;   // in the warning
};

const AnswerCase kAnswers[] = {
    {"good", Answer::good, false, ""},
    {"not JSON", Answer::not_json, true, "is not JSON"},
    {"too deep", Answer::too_deep, true, "nested deeper than 512 levels"},
    {"over a bound", Answer::over_bound, true, "exceeded 256 MiB"},
    {"SSID entry not a map", Answer::ssid_not_map, true, "\"WiFi\", \"SSID\", entry 0 is a text"},
    {"not UTF-8", Answer::not_utf8, false, ""},
    {"time-out", Answer::time_out, true, "no answer from the router within 60 s"},
    {"connection lost", Answer::lost, false, ""},
};

std::string first_dump_answer(Answer answer) {
  switch (answer) {
    case Answer::good:
      return kGoodDump;
    case Answer::not_json:
      return "<html>500 Internal Error</html>";
    case Answer::too_deep:
      return "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}";
    case Answer::over_bound:
      throw AnswerTooLarge("the router's answer to zycli cfgdump romd exceeded 256 MiB");
    case Answer::ssid_not_map:
      return R"({"WiFi":{"SSID":["Home-Net"]}})";
    case Answer::not_utf8:
      throw DeviceError("the router's answer to \"zycli cfgdump romd\" is not valid UTF-8");
    case Answer::time_out:
      throw AnswerTimeout("no answer from the router within 60 s to: zycli cfgdump romd");
    case Answer::lost:
      throw ConnectionLost("the connection to the router was lost at: zycli cfgdump romd");
  }
  return {};
}

class BeforeDumpRun : public ::testing::Test {
 protected:
  BeforeDumpRun() {
    sheet.grid = Grid(200, Row{"label", "", "", "", "x", ""});
    connect = [this](const std::string&, const std::string&, const std::string&,
                     const std::string&) -> std::unique_ptr<Device> {
      auto device = std::make_unique<testing::FakeDevice>(events);
      device->fingerprint = "SHA256:abc";
      device->answer = [this](const std::string& command) -> std::string {
        if (command == "sys atcd") cleared = true;
        if (command != "zycli cfgdump romd") return testing::kSucceeded;
        ++dump_requests;
        return cleared ? kGoodDump : first_dump_answer(answer);
      };
      return device;
    };
  }

  RunResult run(BeforeDump mode) {
    const RunInputs inputs{
        .target = target_of(std::string(kBestPracticeV4), std::string(kZyxelAX7501)),
        .router_address = "127.0.0.1",
        .router_port = "22",
        .router_user = "root",
        .router_password = kPassword,
        .sheet_address = "doc-id",
        .sheet_page = "cpe-config"};
    RunPorts ports{connect, sheet, op, pacer, console};
    ports.keep_before_dump = [this](const DumpContent& content) {
      content([this](std::string_view piece) { kept += piece; });
      events.push_back("kept");
      return std::string("/kept/RUN.before.romd.json");
    };
    ports.before_dump_cleaned = [this](const DumpTree& dump) {
      events.push_back("before told");
      told.push_back(write_json(dump.root(), kPlatformLineEnd));
    };
    RunOptions options;
    options.before_dump = mode;
    return do_the_dance(inputs, ports, options);
  }

  // The events from the dump request before clearing to "sys atcd".
  bool sent(const std::string& command) const {
    return std::find(events.begin(), events.end(), "exec " + command) != events.end();
  }

  Answer answer = Answer::good;
  bool cleared = false;
  int dump_requests = 0;
  std::string kept;
  std::vector<std::string> told;
  Events events;
  Events model_events;  // the sheet check's router
  testing::FakeOperator op{events};
  testing::FakePacer pacer{events};
  testing::FakeSheet sheet{events};
  std::ostringstream console;
  ConnectFn connect;
};

TEST_F(BeforeDumpRun, EachAnswerUnderEachSetting) {
  for (const BeforeDump mode : {BeforeDump::keep, BeforeDump::off, BeforeDump::require}) {
    for (const AnswerCase& c : kAnswers) {
      const std::string mode_name = mode == BeforeDump::keep  ? "keep"
                                    : mode == BeforeDump::off ? "off"
                                                              : "require";
      SCOPED_TRACE(mode_name + " / " + c.name);
      events.clear();
      op.log_pane.clear();
      op.message_pane.clear();
      kept.clear();
      told.clear();
      dump_requests = 0;
      cleared = false;
      answer = c.answer;
      const RunResult result = run(mode);
      const std::string warning = "The router's dump before clearing could not be read: ";

      if (mode == BeforeDump::off) {
        // Nothing sent before the clearing, no line: the run as it was.
        EXPECT_EQ(dump_requests, 1) << "the export's only";
        EXPECT_THAT(op.log_pane, Not(HasSubstr("Reading the router's dump before clearing")));
        EXPECT_EQ(result.outcome, RunOutcome::completed);
        EXPECT_EQ(result.before_dump, "");
        EXPECT_EQ(result.router_serial, std::nullopt);
        continue;
      }
      // The line comes just before the clearing's, the request right after it, no pause between.
      const auto line =
          std::find(events.begin(), events.end(), "log Reading the router's dump before clearing");
      ASSERT_NE(line, events.end());
      ASSERT_NE(line + 1, events.end());
      EXPECT_EQ(*(line + 1), "exec zycli cfgdump romd");
      const auto clearing =
          std::find(events.begin(), events.end(), "log Clearing Configuration and ROM-D");
      for (auto e = line + 1; e < clearing; ++e) {
        // No pause, no pane line of the answer, no other request in between.
        EXPECT_FALSE(e->starts_with("pause") || e->starts_with("log ") ||
                     (e->starts_with("exec ") && e != line + 1))
            << *e;
      }

      if (c.answer == Answer::good) {
        EXPECT_EQ(result.outcome, RunOutcome::completed);
        EXPECT_EQ(result.before_dump, "/kept/RUN.before.romd.json");
        EXPECT_EQ(result.router_serial, "S1") << "the first SerialNumber, depth first";
        // Kept before "sys atcd", cleaned as the export cleans, without privilege lists.
        const auto kept_at = std::find(events.begin(), events.end(), "kept");
        EXPECT_LT(kept_at - events.begin(),
                  std::find(events.begin(), events.end(), "exec sys atcd") - events.begin());
        EXPECT_THAT(kept, HasSubstr("\"SSID\":\"\""));
        EXPECT_THAT(kept, Not(HasSubstr("Home-Net")));
        EXPECT_THAT(kept, Not(HasSubstr("wifi-key-1")));
        EXPECT_THAT(kept, Not(HasSubstr("login-pw-1")));
        EXPECT_THAT(kept, HasSubstr("\"Page\":\"b\""));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], kept) << "the hook is told the dump that is kept";
        EXPECT_THAT(op.message_pane, Not(HasSubstr(warning)));
      } else if (c.readable_fault && mode == BeforeDump::keep) {
        // A warning with the reason, and the run goes on to its end.
        EXPECT_THAT(op.message_pane, HasSubstr(warning));
        EXPECT_THAT(op.message_pane, HasSubstr(c.reason));
        EXPECT_EQ(result.outcome, RunOutcome::completed);
        EXPECT_EQ(result.router_state, RouterState::configured);
        EXPECT_EQ(result.before_dump, "");
        EXPECT_TRUE(sent("sys atcd"));
        EXPECT_TRUE(told.empty());
      } else if (c.readable_fault) {
        // require: the same warning, then the run stops before anything is cleared.
        EXPECT_THAT(op.message_pane, HasSubstr(warning));
        EXPECT_THAT(op.message_pane,
                    ::testing::EndsWith("Run stopped: the router's dump could not be kept; nothing "
                                        "was cleared\n"));
        EXPECT_EQ(result.outcome, RunOutcome::failed);
        EXPECT_EQ(result.router_state, RouterState::untouched);
        EXPECT_FALSE(sent("sys atcd"));
      } else {
        // Not UTF-8, connection lost: the run ends as for any command, router untouched.
        EXPECT_EQ(result.outcome, RunOutcome::failed);
        EXPECT_EQ(result.router_state, RouterState::untouched);
        EXPECT_EQ(result.connection_lost, c.answer == Answer::lost);
        EXPECT_THAT(op.message_pane, HasSubstr("Run stopped: "));
        EXPECT_THAT(op.message_pane, Not(HasSubstr(warning)));
        EXPECT_FALSE(sent("sys atcd"));
        EXPECT_EQ(dump_requests, 1);
      }
    }
  }
}

// The dump that cannot be written where it is kept: the warning says so; require stops.
TEST_F(BeforeDumpRun, ADumpThatCannotBeKeptIsAWarningOrStopsUnderRequire) {
  for (const BeforeDump mode : {BeforeDump::keep, BeforeDump::require}) {
    events.clear();
    op.message_pane.clear();
    dump_requests = 0;
    cleared = false;
    const RunInputs inputs{
        .target = target_of(std::string(kBestPracticeV4), std::string(kZyxelAX7501)),
        .router_address = "127.0.0.1",
        .router_port = "22",
        .router_user = "root",
        .router_password = kPassword,
        .sheet_address = "doc-id",
        .sheet_page = "cpe-config"};
    RunPorts ports{connect, sheet, op, pacer, console};
    ports.keep_before_dump = [](const DumpContent&) -> std::string {
      throw FileWriteError("cannot write /full/x.before.romd.json: No space left on device");
    };
    RunOptions options;
    options.before_dump = mode;
    const RunResult result = do_the_dance(inputs, ports, options);
    EXPECT_THAT(op.message_pane,
                HasSubstr("The router's dump before clearing could not be kept: cannot write "
                          "/full/x.before.romd.json: No space left on device\n"));
    EXPECT_EQ(result.before_dump, "");
    EXPECT_EQ(result.router_serial, "S1") << "it was read";
    EXPECT_EQ(result.router_state,
              mode == BeforeDump::keep ? RouterState::configured : RouterState::untouched);
    EXPECT_EQ(sent("sys atcd"), mode == BeforeDump::keep);
  }
}

// A run stopped by the sheet check sends nothing, the dump request included.
TEST_F(BeforeDumpRun, ARunStoppedByTheSheetCheckSendsNoDumpRequest) {
  const RunInputs inputs{
      .target = target_of(std::string(kBestPracticeV4), std::string(kZyxelAX7501)),
      .router_address = "127.0.0.1",
      .router_port = "22",
      .router_user = "root",
      .router_password = kPassword,
      .sheet_address = "doc-id",
      .sheet_page = "cpe-config"};
  sheet.grid = Grid(200, Row{"", "", "", "", "SIP;reboot", ""});
  RunPorts ports{connect, sheet, op, pacer, console};
  ports.router_model = [this](const DeviceProfile&) -> std::unique_ptr<Device> {
    return std::make_unique<testing::FakeDevice>(model_events);
  };
  const RunResult result = do_the_dance(inputs, ports);
  ASSERT_EQ(result.outcome, RunOutcome::sheet_problems);
  EXPECT_EQ(dump_requests, 0);
  EXPECT_THAT(op.log_pane, Not(HasSubstr("Reading the router's dump before clearing")));
}

// The run's facts for its record: the host key met, the sheet's fingerprint, the serial.
TEST_F(BeforeDumpRun, TheResultNamesHostKeySheetAndSerial) {
  const RunResult result = run(BeforeDump::keep);
  EXPECT_EQ(result.host_key, "SHA256:abc");
  EXPECT_EQ(result.sheet_sha256.size(), 64u);
  EXPECT_EQ(result.router_serial, "S1");
}

// The export's hook gets the cleaned dump before the privilege lists go in, whether or not the
// dump is saved.
TEST_F(BeforeDumpRun, TheExportsHookGetsTheDumpBeforeThePrivileges) {
  const RunInputs inputs{
      .target = target_of(std::string(kBestPracticeV4), std::string(kZyxelAX7501)),
      .router_address = "127.0.0.1",
      .router_port = "22",
      .router_user = "root",
      .router_password = kPassword,
      .sheet_address = "doc-id",
      .sheet_page = "cpe-config"};
  op.checked = true;
  op.save_path = "";  // cancelled: not saved
  std::vector<std::string> after;
  RunPorts ports{connect, sheet, op, pacer, console};
  ports.after_dump_cleaned = [&after](const DumpTree& dump) {
    after.push_back(write_json(dump.root()));
  };
  const RunResult result = do_the_dance(inputs, ports);
  ASSERT_EQ(result.outcome, RunOutcome::completed) << op.message_pane;
  ASSERT_EQ(after.size(), 1u);
  EXPECT_THAT(after[0], HasSubstr("\"Page\":\"b\""));
  EXPECT_THAT(after[0], Not(HasSubstr("login-pw-1")));
  EXPECT_THAT(op.log_pane, HasSubstr("Injecting Access Privileges to "));
}

}  // namespace
}  // namespace cpe
