// The fault matrix from `cpe-configure run`: the binary in the case's folder (its settings.json,
// sheet and sign-in files) against zyxel-emulator over SSH on 127.0.0.1. Each case must end with
// its clear line, its exit status, nothing sent after the fault, the earlier save file intact and
// no secret in standard output, standard error or the transcript.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <map>

#include "cli_run.h"
#include "fault_cases.h"
#include "run/configuration_run.h"

namespace cpe::testing {
namespace {

using ::testing::HasSubstr;

class CliFaultMatrix : public ::testing::TestWithParam<FaultCase> {
 protected:
  RunFolder folder;
};

TEST_P(CliFaultMatrix, EndsWithItsLineAndLeavesNothingHalfDone) {
  const FaultCase& c = GetParam();
  ArrangedCase arranged(c, folder);
  const Scenario& scenario = arranged.scenario();
  const FaultRig rig(folder, scenario);
  const Expected expected = arranged.expected_of(rig);

  const CliRun run = run_cli(folder, rig, scenario);
  // The command line checks the save path and the Google sign-in's files before it connects:
  // these faults are refused as bad input, with the router and the earlier files untouched.
  const std::map<std::string, std::string> refused_before_connecting = {
      {"SavePathIsAFolder", "the save path names a folder, not a file: "},
      {"SaveFolderMissing", "the folder to save in does not exist: "},
      {"CredentialsFileMissing",
       "a Google sheet needs credentials.json (the OAuth client description) or token.json "
       "(stored credentials), and there is neither in "}};
  if (const auto refused = refused_before_connecting.find(c.name);
      refused != refused_before_connecting.end()) {
    EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
    EXPECT_THAT(run.err, HasSubstr("cpe-configure run: " + refused->second));
    EXPECT_THAT(run.err, HasSubstr("nothing was sent to the router"));
    EXPECT_THAT(rig.router_requests(), ::testing::IsEmpty());
    EXPECT_THAT(run.transcripts, ::testing::IsEmpty());
    rig.expect_files_unharmed();
    return;
  }
  EXPECT_EQ(run.exit_code, exit_status_of(expected.outcome)) << run.out << run.err;
  ASSERT_EQ(run.transcripts.size(), 1u);
  expect_fault_end(expected, expected.outcome, run.message_pane, run.transcripts, rig);
  // Standard output went to a file: standard error says how the run ended, and that the router
  // was left partly configured, as the last line.
  const std::string partly = std::string(kPartlyConfigured) + "\n";
  if (left_partly_configured(rig)) {
    EXPECT_TRUE(run.err.ends_with(partly)) << run.err;
  } else {
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr(kPartlyConfigured))) << run.err;
  }
  // A dump the save path could not take is kept beside the transcript.
  if (c.name.starts_with("Save")) {
    EXPECT_THAT(run.message_pane, HasSubstr("ROM-D dump kept in transcripts/"));
  }
  expect_no_secret(run.outputs(), rig.secrets());
  if (rig.google() && scenario.page != "cpe-config") {
    // The page the operator named is the one asked for.
    ASSERT_EQ(rig.google()->sheets_requests().size(), 1u);
    EXPECT_THAT(rig.google()->sheets_requests()[0].path, HasSubstr("/values/Nosuchpage!A1:G200"));
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, CliFaultMatrix, ::testing::ValuesIn(fault_cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return info.param.name;
                         });

// A router that answers "cfg wan get" without end: the run stops at the answer limit instead of
// growing until the system kills it.
TEST(CliHostileRouter, AnAnswerWithoutEndStopsTheRunWithLittleMemory) {
  RunFolder folder;
  Scenario scenario;
  scenario.emulator_args = {"--flood-on", "cfg wan get"};
  scenario.answer_timeout_s = 60;
  const FaultRig rig(folder, scenario);
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = run_cli(folder, rig, scenario);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_THAT(
      run.message_pane,
      ::testing::HasSubstr("Run stopped: the router's answer to cfg wan get exceeded 1 MiB\n" +
                           std::string(kPartlyConfigured) + "\n"));
  EXPECT_LT(took, std::chrono::seconds(20)) << "the run waited for the answer time-out";
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  long allowed_kilobytes = 64 * 1024;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory and the quarantine of freed buffers come on top.
  allowed_kilobytes *= 4;
#endif
  EXPECT_LT(children.ru_maxrss, allowed_kilobytes) << "peak kilobytes of cpe-configure";
}

// The same rig without a fault completes: the matrix's failures come from its faults, and a run
// that reaches the end (dump in the transcript's reach, token.json refreshed) leaks no secret.
class CliCleanRun : public ::testing::TestWithParam<SheetSource> {
 protected:
  RunFolder folder;
};

TEST_P(CliCleanRun, CompletesAndLeaksNoSecret) {
  Scenario scenario;
  scenario.sheet = GetParam();
  const FaultRig rig(folder, scenario);
  const CliRun run = run_cli(folder, rig, scenario);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(ends_with_entry(run.message_pane, "Successfully finished with ZyCLI ",
                              "\n SSH Connection Closed"));
  EXPECT_EQ(rig.router_requests().back(), "zycli cfgdump romd");
  const auto saved = nlohmann::json::parse(read_text(rig.save_path()));
  EXPECT_TRUE(saved.contains("X_ZYXEL_LoginCfg"));
  expect_no_temporary_file(folder.path());
  expect_no_temporary_file(folder / "save");
  expect_no_secret(run.outputs(), rig.secrets());
}

INSTANTIATE_TEST_SUITE_P(Sources, CliCleanRun,
                         ::testing::Values(SheetSource::csv, SheetSource::google),
                         [](const ::testing::TestParamInfo<SheetSource>& info) {
                           return info.param == SheetSource::csv ? "Csv" : "Google";
                         });

}  // namespace
}  // namespace cpe::testing
