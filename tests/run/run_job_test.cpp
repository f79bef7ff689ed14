#include "run/run_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/models.h"
#include "support/fake_ports.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class JobRunner : public ::testing::Test {
 protected:
  JobRunner() {
    services.settings.pace_scale = 0;
    services.settings.transcript_dir = dir.string();
    services.connect = [this](const std::string&, const std::string&, const std::string&,
                              const std::string&) -> std::unique_ptr<Device> {
      return std::make_unique<testing::FakeDevice>(events);
    };
    services.open_sheet = [this](const std::string&, auto) -> std::unique_ptr<Sheet> {
      auto sheet = std::make_unique<testing::FakeSheet>(events);
      sheet->grid = Grid(200, Row{"", "", "", "", "false", ""});
      return sheet;
    };
  }
  ~JobRunner() override { fs::remove_all(dir); }

  fs::path dir = fs::temp_directory_path() / ("cpe_job_" + std::to_string(getpid()));
  testing::Events events;
  JobServices services;
  RunInputs inputs{.target = target_of(std::string(kBestPracticeV3), std::string(kZyxelEX5601T0)),
                   .router_address = "127.0.0.1",
                   .router_port = "22",
                   .router_user = "root",
                   .router_password = "pw-never-written",
                   .sheet_address = "doc",
                   .sheet_page = "cpe-config"};
  std::ostringstream out;
  std::ostringstream console;
};

TEST_F(JobRunner, CompletedRunWritesItsTranscript) {
  testing::FakeOperator op(events);
  const JobReport report = run_job(inputs, services, op, console);
  EXPECT_EQ(report.result.outcome, RunOutcome::completed);
  ASSERT_FALSE(report.transcript.empty());
  std::ifstream in(report.transcript);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, HasSubstr(">       | cfg firewall edit"));
  EXPECT_THAT(text, Not(HasSubstr("pw-never-written")));
}

// A sheet whose sign-in tells the operator its consent address.
class SigningInSheet : public testing::FakeSheet {
 public:
  SigningInSheet(testing::Events& events, std::function<void(const std::string&)> tell)
      : FakeSheet(events), tell_(std::move(tell)) {}
  void get_sheet_credentials() override {
    tell_("Sign in, or open this address: https://auth.example/?state=st4te-9&code_challenge=c");
    FakeSheet::get_sheet_credentials();
  }

 private:
  std::function<void(const std::string&)> tell_;
};

TEST_F(JobRunner, TheConsentAddressReachesThePaneButNotTheTranscript) {
  services.open_sheet = [this](const std::string&, std::function<void(const std::string&)> tell) {
    auto sheet = std::make_unique<SigningInSheet>(events, std::move(tell));
    sheet->grid = Grid(200, Row{"", "", "", "", "false", ""});
    return std::unique_ptr<Sheet>(std::move(sheet));
  };
  testing::FakeOperator op(events);
  const JobReport report = run_job(inputs, services, op, console);
  EXPECT_EQ(report.result.outcome, RunOutcome::completed);
  EXPECT_THAT(op.message_pane, HasSubstr("open this address: https://auth.example/?state=st4te-9"));
  std::ifstream in(report.transcript);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, HasSubstr("message | Sign in, or open this address: (address not kept)\n"));
  EXPECT_THAT(text, Not(HasSubstr("st4te-9")));
}

TEST_F(JobRunner, SheetThatCannotBeOpenedStopsTheRunWithItsReason) {
  services.open_sheet = [](const std::string&, auto) -> std::unique_ptr<Sheet> {
    throw std::runtime_error("cannot start the HTTP client");
  };
  testing::FakeOperator op(events);
  const JobReport report = run_job(inputs, services, op, console);
  EXPECT_EQ(report.result.outcome, RunOutcome::failed);
  EXPECT_EQ(op.message_pane, "Run stopped: cannot start the HTTP client\n");
}

TEST_F(JobRunner, TranscriptFolderThatCannotBeMadeIsReportedAndTheRunGoesOn) {
  services.settings.transcript_dir = "/proc/cannot-make-this";
  testing::FakeOperator op(events);
  const JobReport report = run_job(inputs, services, op, console);
  EXPECT_EQ(report.result.outcome, RunOutcome::completed);
  EXPECT_TRUE(report.transcript.empty());
  EXPECT_THAT(op.message_pane, HasSubstr("Transcript not written: "));
}

TEST_F(JobRunner, StopRequestEndsTheRunAsCancelled) {
  services.cancel = std::make_shared<CancelToken>();
  services.cancel->cancel();
  testing::FakeOperator op(events);
  const JobReport report = run_job(inputs, services, op, console);
  EXPECT_EQ(report.result.outcome, RunOutcome::cancelled);
  EXPECT_EQ(std::count(events.begin(), events.end(), "exec sys atcd"), 0);
}

// A batch job's attempts share one key memory, which the connect function asks before the login
// (as the SSH connect does): run_job tells it of a cleared router and shows a key it took.
TEST_F(JobRunner, AttemptsOfOneJobMeetOneHostKeyUntilTheRouterIsCleared) {
  const std::string first = "SHA256:lQ8TNkUiKfCuT5VuAATEnKa8GQQIx9k7cbsiP+qZPzg";
  const std::string second = "SHA256:3zPSeMapshisuZ0E2f9QqV+LuFsAdcoUtCbNYOULhrk";
  services.host_key = std::make_shared<JobHostKey>();
  std::string presented;
  int logins = 0;
  std::string fail_on;
  services.connect = [&](const std::string&, const std::string&, const std::string&,
                         const std::string&) -> std::unique_ptr<Device> {
    services.host_key->check(presented);
    ++logins;
    auto device = std::make_unique<testing::FakeDevice>(events);
    device->fingerprint = presented;
    device->fail_on = fail_on;
    return device;
  };
  const auto attempt = [&](const std::string& key) {
    presented = key;
    events.clear();
    testing::FakeOperator op(events);
    JobReport report = run_job(inputs, services, op, console);
    return std::make_pair(report, op.message_pane);
  };

  // The first attempt fails before clearing (the sheet cannot be read): the router untouched.
  services.open_sheet = [](const std::string&, auto) -> std::unique_ptr<Sheet> {
    throw std::runtime_error("cannot start the HTTP client");
  };
  EXPECT_EQ(attempt(first).first.result.router_state, RouterState::untouched);
  EXPECT_FALSE(services.host_key->cleared());

  // Another key now ends the attempt before the login, not to be tried again.
  const auto [refused, refused_pane] = attempt(second);
  EXPECT_EQ(refused.result.outcome, RunOutcome::connect_failed);
  EXPECT_TRUE(refused.result.host_key_refused);
  EXPECT_FALSE(refused.result.login_refused);
  EXPECT_EQ(refused_pane, "An error occurred: " + host_key_changed_text(first, second) + "\n");
  EXPECT_EQ(logins, 1) << "no password went to the second key";
  EXPECT_THAT(events, Not(::testing::Contains("exec sys atcd")));

  // The first key again: the run clears the router and loses it midway.
  services.open_sheet = [this](const std::string&, auto) -> std::unique_ptr<Sheet> {
    auto sheet = std::make_unique<testing::FakeSheet>(events);
    sheet->grid = Grid(200, Row{"", "", "", "", "false", ""});
    return sheet;
  };
  fail_on = "cfg firewall";
  EXPECT_EQ(attempt(first).first.result.router_state, RouterState::partly_configured);
  EXPECT_TRUE(services.host_key->cleared());

  // A reset router's new key is taken and named in the pane and the transcript.
  fail_on.clear();
  const auto [taken, taken_pane] = attempt(second);
  EXPECT_EQ(taken.result.outcome, RunOutcome::completed);
  EXPECT_THAT(taken_pane, HasSubstr(host_key_taken_text(first, second) + "\n"));
  std::ifstream in(taken.transcript);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, HasSubstr("message | " + host_key_taken_text(first, second) + "\n"));
  EXPECT_TRUE(services.host_key->changed());
  EXPECT_EQ(services.host_key->changed_to(), second);
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// The dump before clearing goes beside the transcript as RUN-ID.before.romd.json (0600), and the
// transcript says where.
TEST_F(JobRunner, TheDumpBeforeClearingIsKeptBesideTheTranscriptUnderTheRunsName) {
  testing::FakeOperator op(events);
  const JobReport report = run_job(inputs, services, op, console);
  ASSERT_EQ(report.result.outcome, RunOutcome::completed);
  EXPECT_THAT(report.result.run_id, ::testing::MatchesRegex("[0-9]{8}-[0-9]{6}-.+-[0-9a-f]{8}"));
  const fs::path kept = dir / (report.result.run_id + ".before.romd.json");
  EXPECT_EQ(report.result.before_dump, kept.string());
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(report.transcript);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, HasSubstr("dump before clearing kept in " + kept.string()));
}

// Without transcripts the dump goes where a kept dump goes: the state folder; a preview's goes
// nowhere.
TEST_F(JobRunner, WithoutTranscriptsTheDumpGoesToTheStateFolderAndAPreviewKeepsNone) {
  const fs::path state = dir / "state";
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const std::string saved_state = old_state ? old_state : "";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  services.settings.transcript_dir = "";
  testing::FakeOperator op(events);
  const JobReport report = run_job(inputs, services, op, console);
  EXPECT_EQ(report.result.before_dump,
            (state / "cpe-configurator" / (report.result.run_id + ".before.romd.json")).string());
  EXPECT_TRUE(fs::exists(report.result.before_dump));

  services.keep_before_dump = false;
  int told = 0;
  services.before_dump_cleaned = [&told](const DumpTree&) { ++told; };
  const JobReport preview = run_job(inputs, services, op, console);
  EXPECT_EQ(preview.result.before_dump, "");
  EXPECT_EQ(told, 1) << "read and told, written nowhere";
  EXPECT_EQ(std::distance(fs::directory_iterator(state / "cpe-configurator"), {}), 1);
  if (old_state) {
    ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}

// The attempts of one batch job share its RUN-ID; once one has reached the clearing, the later
// ones do not read the router's dump again and name the one kept.
TEST_F(JobRunner, LaterAttemptsOfAJobDoNotReadTheDumpAgain) {
  services.attempts = std::make_shared<JobAttempts>();
  int fails = 1;
  services.connect = [this, &fails](const std::string&, const std::string&, const std::string&,
                                    const std::string&) -> std::unique_ptr<Device> {
    auto device = std::make_unique<testing::FakeDevice>(events);
    if (fails-- > 0) device->fail_on = "cfg wan get";  // after the clearing
    return device;
  };
  testing::FakeOperator op(events);
  const JobReport first = run_job(inputs, services, op, console);
  ASSERT_EQ(first.result.router_state, RouterState::partly_configured);
  ASSERT_FALSE(first.result.before_dump.empty());
  events.clear();
  const JobReport second = run_job(inputs, services, op, console);
  EXPECT_EQ(second.result.outcome, RunOutcome::completed);
  EXPECT_EQ(second.result.run_id, first.result.run_id);
  EXPECT_EQ(second.result.before_dump, first.result.before_dump);
  EXPECT_EQ(std::count(events.begin(), events.end(), "exec zycli cfgdump romd"), 1)
      << "the export's only";
  EXPECT_EQ(
      std::find(events.begin(), events.end(), "log Reading the router's dump before clearing"),
      events.end());
}

// An attempt that ended before the clearing leaves the next one to read the dump.
TEST_F(JobRunner, AnAttemptThatNeverClearedLeavesTheReadToTheNext) {
  services.attempts = std::make_shared<JobAttempts>();
  int fails = 1;
  services.connect = [this, &fails](const std::string&, const std::string&, const std::string&,
                                    const std::string&) -> std::unique_ptr<Device> {
    auto device = std::make_unique<testing::FakeDevice>(events);
    if (fails-- > 0) device->fail_on = "zycli cfgdump romd";
    return device;
  };
  testing::FakeOperator op(events);
  const JobReport first = run_job(inputs, services, op, console);
  ASSERT_EQ(first.result.router_state, RouterState::untouched);
  const JobReport second = run_job(inputs, services, op, console);
  EXPECT_EQ(second.result.outcome, RunOutcome::completed);
  EXPECT_FALSE(second.result.before_dump.empty());
}

}  // namespace
}  // namespace cpe
