// cpe-configure run and batch over real SSH against zyxel-emulator on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"
#include "support/http_port.h"
#include "support/silent_port.h"

namespace cpe {
namespace {

using testing::files_ending;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

std::string read(const fs::path& p) { return testing::read_whole_file(p); }
std::vector<std::string> read_lines(const fs::path& p) { return testing::read_file_lines(p); }

class RouterRun : public testing::CliFolder {
 protected:
  RouterRun() : CliFolder("cpe_run_") {}

  // cpe-configure with `args`, in the test's folder (its settings.json and transcripts/).
  testing::RunResult cpe_configure(std::vector<std::string> args, std::vector<std::string> env = {},
                                   const fs::path& stderr_path = {}) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run_program(argv, env, std::chrono::seconds(60), stderr_path.string());
  }

  // jobs.csv with three jobs, into a.json, b.json and c.json: an AX 7501 by V4 with the
  // privileges, an EX 5601-T0 and a WX 5600 by V3, each password in the variable `variable`.
  void write_jobs(const std::string& ax_port, const std::string& ex_port,
                  const std::string& wx_port, const std::string& variable) {
    const std::string examples = CPE_EXAMPLES_DIR;
    std::ofstream(dir / "jobs.csv")
        << "router,port,user,password variable,practice,device,sheet,page,save,privileges\n"
        << "127.0.0.1," << ax_port << ",root," << variable << ",V4,AX7501," << examples
        << "/best-practice-v4.csv,,a.json,yes\n"
        << "127.0.0.1," << ex_port << ",root," << variable << ",V3,EX5601-T0," << examples
        << "/best-practice-v3.csv,,b.json,\n"
        << "127.0.0.1," << wx_port << ",root," << variable << ",V3,WX5600," << examples
        << "/wx5600-v3.csv,,c.json,\n";
  }
};

TEST_F(RouterRun, CompletesOverSshWithThePasswordFromAVariable) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", router_log.string()});
  auto args = run_args(router.port());
  args.insert(args.end(), {"--password-env", "CPE_TEST_ROUTER_PW", "--save",
                           (dir / "config.json").string(), "--privileges"});
  const auto run =
      cpe_configure(args, {std::string("CPE_TEST_ROUTER_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("Host key: SHA256:"));
  EXPECT_THAT(run.out, HasSubstr("! Successfully finished with ZyCLI"));
  EXPECT_THAT(run.out, Not(HasSubstr(testing::kEmulatorPassword)));

  // The dump file, cleaned and with the privileges.
  const auto dump = nlohmann::ordered_json::parse(read(dir / "config.json"));
  EXPECT_FALSE(dump["X_ZYXEL_LoginCfg"]["LogGp"][1]["Page"].get<std::string>().empty());

  // Every request the router received is in the transcript, and the password is not.
  ASSERT_TRUE(fs::exists(dir / "transcripts"));
  const auto transcripts = files_ending(dir / "transcripts", ".log");
  ASSERT_EQ(transcripts.size(), 1u);
  const std::string transcript = read(transcripts[0]);
  EXPECT_THAT(transcript, Not(HasSubstr(testing::kEmulatorPassword)));
  const auto received = read_lines(router_log);
  ASSERT_GT(received.size(), 40u);
  for (const std::string& request : received) {
    EXPECT_THAT(transcript, HasSubstr("| " + request + "\n")) << request;
  }
  EXPECT_EQ(received[0], "zycli cfgdump romd");
  EXPECT_EQ(received[1], "sys atcd");
  EXPECT_EQ(received.back(), "zycli cfgdump romd");

  // The router's dump from before the clearing, beside the transcript, readable by its owner only.
  const auto before = files_ending(dir / "transcripts", ".before.romd.json");
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(fs::status(before[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(transcript, HasSubstr("dump before clearing kept in transcripts/" +
                                    before[0].filename().string()));
  const auto kept = nlohmann::ordered_json::parse(read(before[0]));
  EXPECT_EQ(kept["DeviceInfo"]["ModelName"], "AX7501");
  for (const auto& ssid : kept["WiFi"]["SSID"]) EXPECT_EQ(ssid["SSID"], "");
  EXPECT_NE(kept["X_ZYXEL_LoginCfg"]["LogGp"][1]["Page"],
            dump["X_ZYXEL_LoginCfg"]["LogGp"][1]["Page"])
      << "no privilege lists in the dump before clearing";
  EXPECT_THAT(read(before[0]), Not(HasSubstr(testing::kEmulatorPassword)));
}

TEST_F(RouterRun, PasswordFromAFile) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  std::ofstream(dir / "pw") << testing::kEmulatorPassword << "\n";
  auto args = run_args(router.port());
  args.insert(args.end(), {"--password-file", (dir / "pw").string()});
  EXPECT_EQ(cpe_configure(args).exit_code, 0);
}

TEST_F(RouterRun, ExitStatusTellsHowTheRunEnded) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  auto wrong = run_args(router.port());
  wrong.insert(wrong.end(), {"--password-env", "CPE_TEST_ROUTER_PW"});
  const fs::path err = dir / "err.txt";
  const auto refused = cpe_configure(wrong, {"CPE_TEST_ROUTER_PW=not-the-password"}, err);
  EXPECT_EQ(refused.exit_code, 3);
  const std::string refusal =
      "An error occurred: the router refused the login of user root (wrong user or password).";
  EXPECT_THAT(refused.out, HasSubstr("! " + refusal + "\n"));
  // Standard output is no terminal here: the failure is on standard error as well.
  EXPECT_THAT(read(err), HasSubstr(refusal + "\n"));

  auto unset = run_args(router.port());
  unset.insert(unset.end(), {"--password-env", "CPE_TEST_NO_SUCH_VARIABLE"});
  EXPECT_EQ(cpe_configure(unset).exit_code, 2);

  auto closed = run_args("1");
  closed.insert(closed.end(), {"--password-env", "CPE_TEST_ROUTER_PW"});
  EXPECT_EQ(cpe_configure(closed, {"CPE_TEST_ROUTER_PW=x"}).exit_code, 3);

  // A sheet file that is not there is bad input, found before connecting.
  auto no_sheet = run_args(router.port());
  no_sheet[10] = (dir / "missing.csv").string();
  no_sheet.insert(no_sheet.end(), {"--password-env", "CPE_TEST_ROUTER_PW"});
  const auto missing =
      cpe_configure(no_sheet, {std::string("CPE_TEST_ROUTER_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_THAT(missing.out, Not(HasSubstr("Connecting to")));
}

// The command line says what to check, in the words of the window.
TEST_F(RouterRun, AFailedConnectionSaysWhatToCheck) {
  std::string closed_port;
  {
    const testing::SilentPort closed(false);
    closed_port = closed.port();
  }
  const testing::HttpPort web;
  for (const auto& [port, line] :
       {std::pair{closed_port, "! An error occurred: nothing answers at 127.0.0.1 port " +
                                   closed_port + ": is the router on and its SSH port right?\n"},
        std::pair{web.port(), "! An error occurred: 127.0.0.1 port " + web.port() +
                                  " does not answer as an SSH server: is the port right?\n"}}) {
    auto args = run_args(port);
    args.insert(args.end(), {"--password-env", "CPE_TEST_ROUTER_PW"});
    const auto result = cpe_configure(args, {"CPE_TEST_ROUTER_PW=x"});
    EXPECT_EQ(result.exit_code, 3) << result.out;
    EXPECT_THAT(result.out, HasSubstr(line));
  }
}

TEST_F(RouterRun, HostKeyOptionRefusesAnotherKey) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", router_log.string()});
  const std::string other = "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s";
  auto args = run_args(router.port());
  args.insert(args.end(), {"--password-env", "CPE_TEST_ROUTER_PW", "--host-key", other});
  const std::vector<std::string> env = {std::string("CPE_TEST_ROUTER_PW=") +
                                        testing::kEmulatorPassword};
  const auto refused = cpe_configure(args, env);
  EXPECT_EQ(refused.exit_code, 3) << refused.out;
  EXPECT_THAT(refused.out, HasSubstr("! An error occurred: the router's host key is SHA256:"));
  EXPECT_THAT(refused.out, HasSubstr(", not the one pinned for 127.0.0.1 (" + other + ")"));
  EXPECT_EQ(read(router_log), "");

  // The key the router really has (as the first run's refusal named it) is let through.
  const std::size_t at = refused.out.find("host key is ") + 12;
  const std::string actual = refused.out.substr(at, refused.out.find(',', at) - at);
  args.back() = actual;
  const auto accepted = cpe_configure(args, env);
  EXPECT_EQ(accepted.exit_code, 0) << accepted.out;
  EXPECT_THAT(accepted.out, HasSubstr("Host key: " + actual));

  args.back() = "aa:bb:cc";
  EXPECT_EQ(cpe_configure(args, env).exit_code, 2);
}

TEST_F(RouterRun, BatchRunsEveryJobAndReportsTheOneThatFailed) {
  testing::EmulatorProcess a({"--model", "AX7501"});
  testing::EmulatorProcess b({"--model", "EX5601-T0"});
  testing::EmulatorProcess c({"--model", "WX5600"}, "another-password");
  write_jobs(a.port(), b.port(), c.port(), "CPE_PW_GOOD");
  const auto run =
      cpe_configure({"batch", "jobs.csv", "--parallel", "3", "--report", "report.json"},
                    {std::string("CPE_PW_GOOD=") + testing::kEmulatorPassword});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_THAT(run.out, HasSubstr("2 of 3 runs completed"));
  const auto report = nlohmann::json::parse(read(dir / "report.json"));
  ASSERT_EQ(report["jobs"].size(), 3u);
  EXPECT_EQ(report["jobs"][0]["outcome"], "completed");
  // The EX 5601-T0 has MGMT from the factory and does not accept the V3 sheet's "cfg wan add".
  EXPECT_EQ(report["jobs"][1]["outcome"], "completed with problems");
  EXPECT_EQ(report["jobs"][1]["problems"]["not_accepted"], 1);
  EXPECT_EQ(report["jobs"][1]["problems"]["total"], 1);
  EXPECT_EQ(report["jobs"][0]["problems"]["total"], 0);
  EXPECT_EQ(report["jobs"][2]["outcome"], "login refused");
  // A refused login is not tried again (--retries 2 is for lost connections).
  EXPECT_EQ(report["jobs"][2]["attempts"], 1);
  EXPECT_TRUE(fs::exists(dir / "a.json"));
  EXPECT_TRUE(fs::exists(dir / "b.json"));
  EXPECT_FALSE(fs::exists(dir / "c.json"));
  EXPECT_EQ(files_ending(dir / "transcripts", ".log").size(), 3u);
  // The two jobs that logged in kept the dump before clearing; the refused one read nothing.
  EXPECT_EQ(files_ending(dir / "transcripts", ".before.romd.json").size(), 2u);
  EXPECT_EQ(report["jobs"][2]["before_dump"], nullptr);
  EXPECT_THAT(run.out, Not(HasSubstr(testing::kEmulatorPassword)));
}

// One router answers the dump request with 100,000 levels of nesting: its run ends by the failure
// rule (its earlier file kept), and the batch goes on to finish the other jobs and report.
TEST_F(RouterRun, BatchGoesOnWhenOneRouterServesADumpNestedTooDeeply) {
  std::string deep = "{\"X_ZYXEL_LoginCfg\":{\"LogGp\":";
  deep += std::string(100000, '[') + std::string(100000, ']') + "}}";
  std::ofstream(dir / "deep.json") << deep;
  std::ofstream(dir / "a.json") << "earlier export";
  testing::EmulatorProcess a({"--model", "AX7501", "--dump", (dir / "deep.json").string()});
  testing::EmulatorProcess b({"--model", "EX5601-T0"});
  testing::EmulatorProcess c({"--model", "WX5600"});
  write_jobs(a.port(), b.port(), c.port(), "ROUTER_PW");
  const auto run =
      cpe_configure({"batch", "jobs.csv", "--parallel", "3", "--report", "report.json"},
                    {std::string("ROUTER_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_THAT(run.out, HasSubstr("2 of 3 runs completed"));
  const auto report = nlohmann::json::parse(read(dir / "report.json"));
  ASSERT_EQ(report["jobs"].size(), 3u);
  EXPECT_EQ(report["jobs"][0]["outcome"], "failed");
  EXPECT_THAT(report["jobs"][0]["error"].get<std::string>(),
              HasSubstr("the ROM-D dump is nested deeper than 512 levels"));
  // The EX 5601-T0 does not accept the V3 sheet's "cfg wan add" (see above).
  EXPECT_EQ(report["jobs"][1]["outcome"], "completed with problems");
  EXPECT_EQ(report["jobs"][2]["outcome"], "completed");
  EXPECT_EQ(read(dir / "a.json"), "earlier export");
  EXPECT_TRUE(fs::exists(dir / "b.json"));
  EXPECT_TRUE(fs::exists(dir / "c.json"));
}

// A hundred runs for one router and port start within the same second or two (a batch refuses
// two jobs for one router, so here they are runs of their own, 25 at a time): each keeps its own
// transcript, readable by its owner only, in a folder of the same kind.
TEST_F(RouterRun, RunsForOneRouterKeepATranscriptEach) {
  testing::EmulatorProcess router({"--model", "AX7501", "--accept-all"});
  constexpr int kRuns = 100;
  constexpr int kAtOnce = 25;
  auto args = run_args(router.port());
  args.insert(args.end(), {"--password-env", "CPE_PW_GOOD"});
  std::vector<int> statuses(kRuns, -1);
  std::vector<std::thread> workers;
  for (int w = 0; w < kAtOnce; ++w) {
    workers.emplace_back([&, w] {
      for (int i = w; i < kRuns; i += kAtOnce) {
        statuses[i] =
            cpe_configure(args, {std::string("CPE_PW_GOOD=") + testing::kEmulatorPassword})
                .exit_code;
      }
    });
  }
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), kRuns);
  std::set<std::string> transcripts;
  for (const fs::path& path : files_ending(dir / "transcripts", ".log")) {
    transcripts.insert(path.string());
  }
  EXPECT_EQ(transcripts.size(), static_cast<std::size_t>(kRuns));
  // Every run kept its own dump before clearing, under its own RUN-ID.
  const auto before = files_ending(dir / "transcripts", ".before.romd.json");
  EXPECT_EQ(before.size(), static_cast<std::size_t>(kRuns));
  for (const fs::path& path : before) {
    EXPECT_THAT(path.filename().string(), Not(HasSubstr(".before-"))) << "a RUN-ID met twice";
  }
  EXPECT_EQ(fs::status(dir / "transcripts").permissions(), fs::perms::owner_all);
  for (const std::string& name : transcripts) {
    EXPECT_EQ(fs::status(name).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    const std::string text = read(name);
    EXPECT_EQ(text.find("started "), text.rfind("started ")) << "two runs wrote into " << name;
    EXPECT_THAT(text, HasSubstr("| zycli save_default save romd\n")) << name;
  }
}

// The same hundred jobs in one batch are refused when the file is checked: they would configure
// one router at the same time. Nothing reaches the router.
TEST_F(RouterRun, BatchRefusesJobsForOneRouterAtOnce) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router(
      {"--model", "AX7501", "--accept-all", "--log", router_log.string()});
  {
    std::ofstream jobs(dir / "jobs.csv");
    for (int i = 0; i < 100; ++i) {
      jobs << "127.0.0.1," << router.port() << ",root,CPE_PW_GOOD,V4,AX7501," << CPE_EXAMPLES_DIR
           << "/best-practice-v4.csv,,,\n";
    }
  }
  const auto run =
      cpe_configure({"batch", "jobs.csv", "--parallel", "25", "--report", "report.json"},
                    {std::string("CPE_PW_GOOD=") + testing::kEmulatorPassword});
  EXPECT_EQ(run.exit_code, 2) << run.out;
  EXPECT_EQ(read(router_log), "");
  // The report says why the batch did not run.
  EXPECT_THAT(read(dir / "report.json"), HasSubstr("\"outcome\":\"bad input\""));
  EXPECT_THAT(read(dir / "report.json"), HasSubstr("the same router and port as line 1"));
  EXPECT_FALSE(fs::exists(dir / "transcripts"));
}

// A Google sheet with neither credentials.json nor token.json cannot be read: found before
// connecting, by run and by batch, with nothing sent.
TEST_F(RouterRun, GoogleSheetWithoutSignInFilesIsRefusedBeforeConnecting) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", router_log.string()});
  const std::string document = "https://docs.google.com/spreadsheets/d/1AbCdEfGh/edit";
  const std::vector<std::string> env = {std::string("CPE_PW=") + testing::kEmulatorPassword};
  auto args = run_args(router.port());
  args[10] = document;
  args.insert(args.end(), {"--password-env", "CPE_PW"});
  const fs::path err = dir / "err.txt";
  const auto run = cpe_configure(args, env, err);
  EXPECT_EQ(run.exit_code, 2) << run.out;
  EXPECT_THAT(read(err), HasSubstr("a Google sheet needs credentials.json"));
  EXPECT_THAT(read(err), HasSubstr("nothing was sent to the router"));
  EXPECT_THAT(run.out, Not(HasSubstr("Connecting to")));

  std::ofstream(dir / "jobs.csv") << "127.0.0.1," << router.port() << ",root,CPE_PW,V4,AX7501,"
                                  << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n"
                                  << "127.0.0.2," << router.port() << ",root,CPE_PW,V4,AX7501,"
                                  << document << ",,,\n";
  const auto batch = cpe_configure({"batch", "jobs.csv"}, env, err);
  EXPECT_EQ(batch.exit_code, 2) << batch.out;
  EXPECT_THAT(read(err), HasSubstr("jobs file line 2, column 7 (sheet): a Google sheet needs"));
  EXPECT_EQ(read(router_log), "");
  EXPECT_FALSE(fs::exists(dir / "transcripts"));

  // With stored credentials the sign-in may work: the run goes on to connect.
  std::ofstream(dir / "token.json") << "{}";
  EXPECT_NE(cpe_configure(args, env, err).exit_code, 2);
}

// A save path that passes the check but cannot be written (under /proc): the dump of the
// configured router is kept beside the transcript, private, and the run says where.
TEST_F(RouterRun, ADumpThatCannotBeSavedIsKeptBesideTheTranscript) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  auto args = run_args(router.port());
  args.insert(args.end(), {"--password-env", "CPE_PW", "--save", "/proc/cpe-config.json"});
  const auto run = cpe_configure(args, {std::string("CPE_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_THAT(run.out, HasSubstr("! ROM-D dump not saved: cannot write /proc/cpe-config.json"));
  const std::string said = "! ROM-D dump kept in ";
  const std::size_t at = run.out.find(said);
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string kept =
      run.out.substr(at + said.size(), run.out.find('\n', at) - at - said.size());
  EXPECT_EQ(fs::path(kept).parent_path(), fs::path("transcripts"));
  EXPECT_THAT(kept, ::testing::EndsWith(".romd.json"));
  const fs::path file = dir / kept;
  ASSERT_TRUE(fs::exists(file)) << kept;
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const auto dump = nlohmann::ordered_json::parse(read(file));
  EXPECT_TRUE(dump.contains("X_ZYXEL_LoginCfg"));
  // The transcript the dump is named after is there.
  fs::path log = file;
  log.replace_extension();  // .json
  log.replace_extension(".log");
  EXPECT_TRUE(fs::exists(log)) << log;
  EXPECT_THAT(run.out, Not(HasSubstr("partly configured")));
  // The closing line says the run reached its end and names the kept file.
  EXPECT_THAT(run.out, Not(HasSubstr("did not reach its end")));
  EXPECT_THAT(run.out, HasSubstr("\nDump not saved to /proc/cpe-config.json (it could not be "
                                 "written there); the router is configured and its dump was "
                                 "kept in " +
                                 kept + "; transcript: " + fs::relative(log, dir).string() + "\n"));
}

// A configured router whose dump could not be read (no dump in the answer): the closing line
// says the router is configured, not that the run fell short of its end.
TEST_F(RouterRun, ClosingLineOfAConfiguredRouterWithoutItsDumpSaysItIsConfigured) {
  testing::EmulatorProcess router({"--model", "AX7501", "--answer-on", "zycli cfgdump romd=x"});
  auto args = run_args(router.port());
  const std::string save = (dir / "config.json").string();
  args.insert(args.end(), {"--password-env", "CPE_PW", "--save", save});
  const auto run = cpe_configure(args, {std::string("CPE_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_THAT(run.out, Not(HasSubstr("did not reach its end")));
  // Nothing stood at the path: the line names no file "as it was".
  EXPECT_THAT(run.out, HasSubstr("\nNo dump saved (the router is configured, but its dump was not "
                                 "written); transcript: "));
  EXPECT_FALSE(fs::exists(save));

  std::ofstream(save) << "earlier";
  const auto again = cpe_configure(args, {std::string("CPE_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(again.exit_code, 1) << again.out;
  EXPECT_THAT(again.out,
              HasSubstr("\nNo dump saved (the router is configured, but its dump was not "
                        "written; " +
                        save + " is as it was); transcript: "));
  EXPECT_EQ(read(save), "earlier");
}

// 127.0.0.1, localhost, 127.1 and 127.0.0.01 on one port are one router: a batch of them is
// refused at the file check, naming the line and the column, with nothing sent.
TEST_F(RouterRun, BatchRefusesAliasesOfOneRouter) {
  const fs::path router_log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", router_log.string()});
  for (const std::string alias : {"localhost", "127.1", "127.0.0.01"}) {
    std::ofstream(dir / "jobs.csv") << "127.0.0.1," << router.port() << ",root,CPE_PW,V4,AX7501,"
                                    << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n"
                                    << alias << "," << router.port() << ",root,CPE_PW,V4,AX7501,"
                                    << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n";
    const fs::path err = dir / "err.txt";
    const auto batch = cpe_configure({"batch", "jobs.csv"}, {"CPE_PW=x"}, err);
    EXPECT_EQ(batch.exit_code, 2) << alias;
    EXPECT_THAT(read(err), HasSubstr("jobs file line 2, column 1 (router address): the same "
                                     "router and port as line 1 (" +
                                     alias + " port " + router.port() + ", which is 127.0.0.1)"))
        << read(err);
  }
  EXPECT_EQ(read(router_log), "");
  EXPECT_FALSE(fs::exists(dir / "transcripts"));
}

}  // namespace
}  // namespace cpe
