// One host key per batch job, against zyxel-emulator on 127.0.0.1 serving a key of the test's
// own per connection: a repeat that meets another key before the router was cleared sends no
// password and ends the job; after clearing the new key is taken and named; a pinned key's
// mismatch is not tried again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"
#include "support/host_key_files.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class BatchHostKey : public testing::CliFolder {
 protected:
  BatchHostKey() : CliFolder("cpe_hostkey_") {}

  void SetUp() override {
    CliFolder::SetUp();
    first = testing::make_host_key(dir / "first");
    second = testing::make_host_key(dir / "second");
    requests = dir / "requests.log";
    logins = dir / "logins.log";
  }

  // A batch of one job for the router at `port`, pinned to `pin` when one is given.
  testing::RunResult batch(const std::string& port, const std::string& pin = "") {
    std::ofstream(dir / "jobs.csv")
        << "127.0.0.1," << port << ",root,CPE_PW,V4,AX7501," << CPE_EXAMPLES_DIR
        << "/best-practice-v4.csv,,,," << pin << "\n";
    return testing::run_program(
        {"env", "-C", dir.string(), CPE_CONFIGURE, "batch", "jobs.csv", "--report", "report.json"},
        {std::string("CPE_PW=") + testing::kEmulatorPassword}, std::chrono::seconds(60));
  }
  nlohmann::json job() {
    return nlohmann::json::parse(testing::read_whole_file(dir / "report.json"))["jobs"].at(0);
  }
  // The transcripts, oldest first (the later attempts' names end in -1, -2, ...).
  std::vector<std::string> transcripts() {
    std::vector<fs::path> files;
    // The transcripts, not the dump before clearing kept beside them.
    for (const auto& entry : fs::directory_iterator(dir / "transcripts")) {
      if (entry.path().extension() == ".log") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
    });
    std::vector<std::string> texts;
    for (const fs::path& f : files) texts.push_back(testing::read_whole_file(f));
    return texts;
  }

  testing::HostKeyFile first;
  testing::HostKeyFile second;
  fs::path requests;  // the router's log of exec requests
  fs::path logins;    // ... and of logins
};

// The first attempt meets the first key and loses the router during the login; the repeat meets
// another key: no password, no repeat after it, exit 3 for the job.
TEST_F(BatchHostKey, AnotherKeyBeforeClearingEndsTheJobWithoutSendingThePassword) {
  testing::EmulatorProcess router({"--model", "AX7501", "--host-key", first.path.string(),
                                   "--host-key", second.path.string(), "--drop-logins", "1",
                                   "--log", requests.string(), "--login-log", logins.string()});
  const auto run = batch(router.port());
  const std::string error = "the router's host key changed between attempts (first " +
                            first.fingerprint + ", now " + second.fingerprint +
                            "); no password was sent";
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_THAT(run.out,
              HasSubstr("line 1: 127.0.0.1:" + router.port() + " connect failed: " + error +
                                   "; router untouched\n"));
  const auto j = job();
  EXPECT_EQ(j["outcome"], "connect failed");
  EXPECT_EQ(j["exit_status"], 3);
  EXPECT_EQ(j["error"], error);
  EXPECT_EQ(j["attempts"], 2) << "not tried a third time";
  EXPECT_EQ(j["router_state"], "untouched");
  EXPECT_EQ(j["host_key_changed"], false);
  EXPECT_EQ(testing::read_whole_file(logins), "root dropped\n") << "the second key got no login";
  EXPECT_EQ(testing::read_whole_file(requests), "");
  const auto texts = transcripts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_THAT(texts[1], HasSubstr("message | An error occurred: " + error + "\n"));
}

// The first attempt reads the dump, clears the router and loses it; the reset router answers the repeat with a
// new key, which is taken, named in the report, the summary and the repeat's transcript.
TEST_F(BatchHostKey, AnotherKeyAfterClearingIsTakenAndNamed) {
  testing::EmulatorProcess router({"--model", "AX7501", "--host-key", first.path.string(),
                                   "--host-key", second.path.string(), "--drop-after", "1",
                                   "--drop-connections", "1", "--log", requests.string()});
  const auto run = batch(router.port());
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("      host key changed after the router was cleared (first " +
                                 first.fingerprint + ", now " + second.fingerprint + ")\n"));
  const auto j = job();
  EXPECT_EQ(j["outcome"], "completed");
  EXPECT_EQ(j["attempts"], 2);
  EXPECT_EQ(j["host_key_changed"], true);
  const auto received = testing::read_file_lines(requests);
  EXPECT_EQ(std::count(received.begin(), received.end(), "sys atcd"), 2);
  EXPECT_EQ(received.back(), "zycli cfgdump romd");
  const auto texts = transcripts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_THAT(texts[0], HasSubstr("log     | Host key: " + first.fingerprint + "\n"));
  EXPECT_THAT(texts[1], HasSubstr("message | The router's host key changed between attempts (was " +
                                  first.fingerprint + ", now " + second.fingerprint +
                                  "); taken, as an earlier attempt has cleared the router\n"));
  EXPECT_THAT(texts[1], HasSubstr("log     | Host key: " + second.fingerprint + "\n"));
}

// A job pinned to one key, a router with another: refused once, before the login, not repeated.
TEST_F(BatchHostKey, APinnedKeysMismatchIsNotTriedAgain) {
  testing::EmulatorProcess router({"--model", "AX7501", "--host-key", second.path.string(), "--log",
                                   requests.string(), "--login-log", logins.string()});
  const auto run = batch(router.port(), first.fingerprint);
  EXPECT_EQ(run.exit_code, 1) << run.out;
  const auto j = job();
  EXPECT_EQ(j["outcome"], "connect failed");
  EXPECT_EQ(j["exit_status"], 3);
  EXPECT_EQ(j["error"], "the router's host key is " + second.fingerprint +
                            ", not the one pinned for 127.0.0.1 (" + first.fingerprint +
                            "); no password was sent");
  EXPECT_EQ(j["attempts"], 1);
  EXPECT_THAT(run.out, Not(HasSubstr("attempt 2 of")));
  EXPECT_FALSE(fs::exists(logins)) << "no login was tried";
  EXPECT_EQ(testing::read_whole_file(requests), "");
}

}  // namespace
}  // namespace cpe
