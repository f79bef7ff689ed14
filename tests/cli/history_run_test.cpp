// The history of visits end to end: `run` and `batch` against zyxel-emulator on 127.0.0.1 with
// history_dir set record each run that logged in, the run says what its dump changed and where
// `cpe-configure diff` finds it, and nothing secret reaches the repository.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"
#include "support/history_repository.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

class HistoryRun : public testing::CliFolder {
 protected:
  HistoryRun() : CliFolder("cpe_history_run_") {}

  void SetUp() override {
    CliFolder::SetUp();
    testing::make_bare_repository(dir / "server.git");
    std::ofstream(dir / "settings.json")
        << R"({"pace_scale": 0, "answer_timeout_s": 10, "history_dir": "history",
               "history_remote": ")"
        << (dir / "server.git").string() << "\"}";
  }

  testing::RunResult cpe_configure(std::vector<std::string> args,
                                   std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back(std::string("CPE_PW=") + testing::kEmulatorPassword);
    return testing::run_program(argv, env, std::chrono::seconds(60), (dir / "stderr.txt").string());
  }
  std::string err() const { return testing::read_whole_file(dir / "stderr.txt"); }
};

TEST_F(HistoryRun, ARunIsRecordedItsChangeIsNamedAndDiffFindsIt) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  auto args = run_args(router.port());
  args.insert(args.end(), {"--password-env", "CPE_PW", "--save", "config.json"});
  const auto run = cpe_configure(args);
  ASSERT_EQ(run.exit_code, 0) << run.out << err();

  // The line before the closing ones names the counts and the command that shows them.
  const std::smatch found = [&] {
    std::smatch m;
    std::regex_search(run.out, m,
                      std::regex("! The router's dump changed: ([0-9]+ changed, [0-9]+ added, "
                                 "[0-9]+ removed) \\(cpe-configure diff ([^)]+)\\)\n"));
    return m;
  }();
  ASSERT_FALSE(found.empty()) << run.out;
  const std::string counts = found[1];
  const std::string run_id = found[2];
  EXPECT_NE(counts, "0 changed, 0 added, 0 removed") << "the run changes the router";

  // history lists it; diff RUN-ID gives the same counts from the history.
  const auto listed = cpe_configure({"history"});
  EXPECT_EQ(listed.exit_code, 0) << err();
  EXPECT_THAT(listed.out, HasSubstr(run_id));
  EXPECT_THAT(listed.out, HasSubstr("completed"));
  const auto diff = cpe_configure({"diff", run_id});
  EXPECT_EQ(diff.exit_code, 1) << err();
  EXPECT_THAT(diff.out, ::testing::EndsWith("\n" + counts + "\n"));

  // The record: the run's report with the facts of the visit.
  const auto shown = cpe_configure({"history", "--format", "json"});
  const auto records = nlohmann::json::parse(shown.out);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["run_id"], run_id);
  EXPECT_EQ(records[0]["outcome"], "completed");
  EXPECT_THAT(records[0]["host_key"].get<std::string>(), ::testing::StartsWith("SHA256:"));
  EXPECT_EQ(records[0]["sheet_sha256"].get<std::string>().size(), 64u);

  // Pushed to the shop's server, and no password anywhere in either repository.
  for (const fs::path& repository : {dir / "history", dir / "server.git"}) {
    const std::vector<std::string> objects = testing::every_object(repository);
    EXPECT_FALSE(objects.empty()) << repository;
    for (const std::string& object : objects) {
      EXPECT_EQ(object.find(testing::kEmulatorPassword), std::string::npos) << repository;
    }
  }
}

TEST_F(HistoryRun, ABatchRecordsEveryJobThatLoggedInAndNoneThatDidNot) {
  testing::EmulatorProcess a({"--model", "AX7501"});
  testing::EmulatorProcess b({"--model", "AX7501"});
  const std::string sheet = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv";
  std::ofstream(dir / "jobs.csv")
      << "router,port,user,password variable,practice,device,sheet,page,save,privileges\n"
      << "127.0.0.1," << a.port() << ",root,CPE_PW,V4,AX7501," << sheet << ",,a.json,\n"
      << "127.0.0.1," << b.port() << ",root,CPE_WRONG,V4,AX7501," << sheet << ",,b.json,\n";
  const auto batch = cpe_configure({"batch", "jobs.csv", "--retries", "0"}, {"CPE_WRONG=nope"});
  EXPECT_EQ(batch.exit_code, 1) << batch.out << err();
  const auto records = nlohmann::json::parse(cpe_configure({"history", "--format", "json"}).out);
  ASSERT_EQ(records.size(), 1u) << "the refused login is no visit";
  EXPECT_EQ(records[0]["port"], std::stoi(a.port()));
}

// A history that cannot be written is a warning; the run's outcome and exit status stay its own.
TEST_F(HistoryRun, AHistoryThatCannotBeWrittenChangesNothingButAWarning) {
  std::ofstream(dir / "history") << "a file where the history's folder should be";
  testing::EmulatorProcess router({"--model", "AX7501"});
  auto args = run_args(router.port());
  args.insert(args.end(), {"--password-env", "CPE_PW"});
  const auto run = cpe_configure(args);
  EXPECT_EQ(run.exit_code, 0) << run.out << err();
  EXPECT_THAT(run.out, HasSubstr("! Successfully finished with ZyCLI"));
  EXPECT_THAT(err(), HasSubstr("cpe-configure run: History not recorded: "));
}

}  // namespace
}  // namespace cpe
