// cpe-configure as a field team's scripts wrap it: a check with the run's own options that
// connects to nothing, reports that say how every end came about, addresses as people write them,
// router states in the batch's lines and summary, and plain words for plain mistakes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"

namespace cpe {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

const std::string kSheetV4 = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv";

// A loopback port that listens and remembers whether anything connected to it: a check must
// leave it untouched.
class WatchedPort {
 public:
  WatchedPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd_, 8), 0);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = std::to_string(ntohs(address.sin_port));
  }
  ~WatchedPort() { ::close(fd_); }
  WatchedPort(const WatchedPort&) = delete;
  WatchedPort& operator=(const WatchedPort&) = delete;
  const std::string& port() const { return port_; }
  // True when a connection waits in the backlog (or was made and closed since).
  bool connected() const {
    const int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return false;
    ::close(client);
    return true;
  }

 private:
  int fd_ = -1;
  std::string port_;
};

struct Output {
  int status = -1;
  std::string out;
  std::string err;
  std::string first_err_line() const { return err.substr(0, err.find('\n')); }
};

class FieldTeam : public testing::CliFolder {
 protected:
  FieldTeam() : CliFolder("cpe_field_") {}

  Output cpe_configure(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path err = dir / "stderr.txt";
    const auto result = testing::run_program(argv, env, std::chrono::seconds(60), err.string());
    Output output{result.exit_code, result.out, testing::read_whole_file(err)};
    fs::remove(err);
    return output;
  }
  nlohmann::json json_file(const std::string& name) const {
    return nlohmann::json::parse(testing::read_whole_file(dir / name));
  }
  static std::string job_line(const std::string& address, const std::string& port,
                              const std::string& practice = "V4") {
    return address + "," + port + ",root,CPE_FIELD_PW," + practice + ",AX7501," + kSheetV4 +
           ",,,\n";
  }
  static constexpr const char* kHeading =
      "router,port,user,password variable,practice,device,sheet,page,save path,privileges\n";
};

std::vector<std::string> run_with(std::vector<std::string> args, const std::string& router,
                                  const std::vector<std::string>& more = {}) {
  args.insert(args.end(), {"--practice", "V4", "--device", "AX7501", "--router", router});
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Each mistake is refused with its own first line before anything is looked up or connected to.
TEST_F(FieldTeam, EachMistakeHasItsExitStatusAndFirstLine) {
  struct Case {
    std::string mistake;
    std::vector<std::string> args;
    int status;
    std::string first_line;  // of standard error
  };
  const std::vector<std::string> sheet = {"--sheet", kSheetV4};
  const auto run = [&](const std::string& router, std::vector<std::string> more = {}) {
    more.insert(more.end(), sheet.begin(), sheet.end());
    return run_with({"run"}, router, more);
  };
  const std::vector<Case> table = {
      {"port in the address", run("127.0.0.1:2222"), 2,
       "cpe-configure run: --router 127.0.0.1:2222: write the port with --port; nothing was sent "
       "to the router"},
      {"user in the address", run("root@127.0.0.1"), 2,
       "cpe-configure run: --router root@127.0.0.1: write the user with --user; nothing was sent "
       "to the router"},
      {"empty address", run(""), 2,
       "cpe-configure run: no router address given; nothing was sent to the router"},
      {"blank address", run("  "), 2,
       "cpe-configure run: no router address given; nothing was sent to the router"},
      {"a port after brackets", run("[::1]:22"), 2,
       "cpe-configure run: --router [::1]:22: write the port with --port; nothing was sent to the "
       "router"},
      {"a name in brackets", run("[router]"), 2,
       "cpe-configure run: --router [router]: only an IPv6 address goes in brackets, without a "
       "port; nothing was sent to the router"},
      {"the check knows the address rule too", run("10.0.0.1:22", {"--check"}), 2,
       "cpe-configure run: --router 10.0.0.1:22: write the port with --port; nothing was sent to "
       "the router"},
      {"--page with a CSV sheet", run("127.0.0.1", {"--page", "other"}), 2,
       "cpe-configure run: --page applies to a Google sheet only; nothing was sent to the router"},
      {"check --page with a CSV sheet",
       {"check", "--practice", "V4", "--device", "AX7501", "--sheet", kSheetV4, "--page", "x"},
       2,
       "cpe-configure check: --page applies to a Google sheet only"},
      {"preview --page with a CSV sheet",
       {"preview", "--practice", "V4", "--device", "AX7501", "--sheet", kSheetV4, "--page", "x"},
       2,
       "cpe-configure preview: --page applies to a Google sheet only"},
      {"--quiet with --verbose", run("127.0.0.1", {"--quiet", "--verbose"}), 2,
       "cpe-configure run: --verbose excludes --quiet"},
      {"batch --quiet with --verbose",
       {"batch", "jobs.csv", "--quiet", "--verbose"},
       2,
       "cpe-configure batch: --verbose excludes --quiet"},
      {"ssh's -p", run("127.0.0.1", {"-p", "2222"}), 2,
       "cpe-configure run: argument 8 is not an option of run; use --port"},
      {"a misspelt option", run("127.0.0.1", {"--prviileges"}), 2,
       "cpe-configure run: argument 8 is not an option of run; did you mean --privileges?"},
      {"help of help", {"help", "help"}, 0, ""},
      {"-V", {"-V"}, 0, ""},
  };
  for (const Case& c : table) {
    const Output o = cpe_configure(c.args);
    EXPECT_EQ(o.status, c.status) << c.mistake << "\n" << o.err;
    EXPECT_EQ(o.first_err_line(), c.first_line) << c.mistake << "\n" << o.err;
  }
  // A misspelt option and ssh's -p say nothing but their hint.
  EXPECT_EQ(cpe_configure(run("127.0.0.1", {"-p", "2222"})).err,
            "cpe-configure run: argument 8 is not an option of run; use --port\n");
  EXPECT_EQ(cpe_configure(run("127.0.0.1", {"--prviileges"})).err,
            "cpe-configure run: argument 8 is not an option of run; did you mean --privileges?\n");
  // -V is --version; help lists help, whose own help is its usage.
  EXPECT_EQ(cpe_configure({"-V"}).out, cpe_configure({"--version"}).out);
  EXPECT_THAT(cpe_configure({"-V"}).out, ::testing::StartsWith("cpe-configure "));
  EXPECT_THAT(cpe_configure({"--help"}).out, HasSubstr("  help "));
  EXPECT_THAT(cpe_configure({"help", "help"}).out, HasSubstr("Usage: cpe-configure help"));
}

// An IPv6 address in brackets is the address itself: the run connects to it (nothing listens on
// that port of ::1, so the connect fails: exit 3, named without brackets twice).
TEST_F(FieldTeam, AnIpv6AddressInBracketsIsTheAddress) {
  const Output o = cpe_configure(run_with({"run"}, "[::1]",
                                          {"--port", "1", "--sheet", kSheetV4, "--password-env",
                                           "CPE_X", "--report", "report.json"}),
                                 {"CPE_X=pw"});
  EXPECT_EQ(o.status, 3) << o.out << o.err;
  EXPECT_THAT(o.out, HasSubstr("Connecting to [::1]:1 as root"));
  EXPECT_THAT(o.out, Not(HasSubstr("cannot find the router")));
  EXPECT_EQ(json_file("report.json")["router"], "::1");
}

// run --check takes the run's options and gives check's output and exit statuses; nothing
// connects, no password is asked for, nothing but the report asked for is written.
TEST_F(FieldTeam, RunCheckConnectsToNothingAndSaysWhatCheckSays) {
  const WatchedPort router;
  const std::vector<std::string> check = {"check",  "--practice", "V4",    "--device",
                                          "AX7501", "--sheet",    kSheetV4};
  const Output alone = cpe_configure(check);
  std::ofstream(dir / "empty.csv") << "";
  struct Case {
    std::string practice;
    std::string sheet;
    int status;
  };
  for (const Case& c :
       std::vector<Case>{{"V4", kSheetV4, 0}, {"V3", kSheetV4, 8}, {"V4", "empty.csv", 4}}) {
    const Output o =
        cpe_configure({"run", "--check", "--practice", c.practice, "--device", "AX7501", "--router",
                       "127.0.0.1", "--port", router.port(), "--sheet", c.sheet, "--password-env",
                       "CPE_NOT_SET", "--save", "dump.json", "--report", "report.json"});
    EXPECT_EQ(o.status, c.status) << c.practice << " " << c.sheet << "\n" << o.out << o.err;
    const auto report = json_file("report.json");
    EXPECT_EQ(report["report_format"], 3);
    EXPECT_EQ(report["exit_status"], c.status);
    EXPECT_EQ(report["attempts"], 0);
    EXPECT_EQ(report["router_state"], "untouched");
    EXPECT_EQ(report["problems"]["total"], report["problem_list"].size());
    if (c.status == 0) {
      EXPECT_EQ(o.out, alone.out) << "the output is check's";
      EXPECT_EQ(report["outcome"], "checked");
    }
    if (c.status == 8) {
      EXPECT_EQ(report["outcome"], "sheet has problems");
      EXPECT_GT(report["problems"]["sheet_check"], 0);
    }
    if (c.status == 4) {
      EXPECT_EQ(o.first_err_line(), "No data found in empty.csv, page cpe-config.");
    }
  }
  EXPECT_FALSE(router.connected()) << "the check connected to the router";
  EXPECT_FALSE(fs::exists(dir / "dump.json"));
  EXPECT_FALSE(fs::exists(dir / "transcripts"));
}

// batch --check: a line per job, check's statuses, a report only with --report, and no password
// variable read (none is set); nothing connects.
TEST_F(FieldTeam, BatchCheckGivesALinePerJobAndConnectsToNothing) {
  const WatchedPort first;
  const WatchedPort second;
  std::ofstream(dir / "jobs.csv") << kHeading << job_line("127.0.0.1", first.port())
                                  << job_line("127.0.0.1", second.port(), "V3");
  const Output o = cpe_configure({"batch", "--check", "jobs.csv", "--failed-jobs", "failed.csv"});
  EXPECT_EQ(o.status, 8) << o.out << o.err;
  EXPECT_THAT(o.out,
              HasSubstr("line 2 127.0.0.1:" + first.port() + ": sheet checked, 0 problems\n"));
  EXPECT_THAT(o.out, ::testing::ContainsRegex("line 3 127.0.0.1:" + second.port() +
                                              ": sheet checked, [1-9][0-9]* problems?\n"));
  EXPECT_FALSE(fs::exists(dir / "batch-report.json")) << "no report without --report";
  EXPECT_FALSE(fs::exists(dir / "failed.csv"));
  EXPECT_FALSE(fs::exists(dir / "transcripts"));

  const Output reported = cpe_configure({"batch", "--check", "jobs.csv", "--report", "-"});
  EXPECT_EQ(reported.status, 8) << reported.err;
  EXPECT_THAT(reported.err, HasSubstr(": sheet checked, 0 problems\n"));
  const auto report = nlohmann::json::parse(reported.out);
  ASSERT_EQ(report["jobs"].size(), 2u);
  EXPECT_EQ(report["jobs"][0]["outcome"], "checked");
  EXPECT_EQ(report["jobs"][1]["outcome"], "sheet has problems");
  EXPECT_EQ(report["totals"]["problems"]["sheet_check"],
            report["jobs"][1]["problems"]["sheet_check"]);
  EXPECT_EQ(report["jobs"][1]["problems"]["total"], report["jobs"][1]["problem_list"].size());
  EXPECT_FALSE(first.connected() || second.connected()) << "the check connected to a router";
}

// A report from an earlier batch never outlives a batch refused at its jobs-file check: the
// report says "bad input", the failed jobs file says the file was refused.
TEST_F(FieldTeam, ARefusedJobsFileRewritesTheReportAndTheFailedJobs) {
  std::ofstream(dir / "batch-report.json") << R"({"exit_status": 1})";
  std::ofstream(dir / "failed.csv") << "old,list\n";
  std::ofstream(dir / "jobs.csv") << kHeading << job_line("127.0.0.1:2222", "22")
                                  << job_line("root@127.0.0.1", "22");
  const Output o = cpe_configure({"batch", "jobs.csv", "--failed-jobs", "failed.csv"});
  EXPECT_EQ(o.status, 2) << o.err;
  EXPECT_THAT(o.err, HasSubstr("jobs file line 2, column 1 (router address): write the port with "
                               "--port"));
  EXPECT_THAT(o.err, HasSubstr("jobs file line 3, column 1 (router address): write the user with "
                               "--user"));
  const auto report = json_file("batch-report.json");
  EXPECT_EQ(report["outcome"], "bad input");
  EXPECT_EQ(report["exit_status"], 2);
  EXPECT_EQ(report["report_format"], 3);
  // Both address slips, and the unset password variable of each line.
  ASSERT_EQ(report["problem_list"].size(), 4u) << report.dump(2);
  EXPECT_THAT(report["problem_list"][0]["text"].get<std::string>(),
              HasSubstr("write the port with --port"));
  const std::vector<std::string> failed = testing::read_file_lines(dir / "failed.csv");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_THAT(failed[0], ::testing::StartsWith("router address,port,"));
  EXPECT_EQ(failed[1], "# the jobs file was refused: 4 problems");

  // A jobs file that cannot be read at all is a bad input too, its report to standard output.
  const Output missing = cpe_configure({"batch", "nojobs.csv", "--report", "-"});
  EXPECT_EQ(missing.status, 2);
  const auto on_out = nlohmann::json::parse(missing.out);
  EXPECT_EQ(on_out["outcome"], "bad input");
  EXPECT_THAT(on_out["problem_list"][0]["text"].get<std::string>(), HasSubstr("nojobs.csv"));
  EXPECT_FALSE(fs::exists(dir / "-"));
}

// A command line the parser refuses leaves no earlier report standing either: run with a
// missing option, batch with a value out of range or an unknown word (whose text, which may be a
// password, stays out of the report).
TEST_F(FieldTeam, ACommandLineTheParserRefusesRewritesTheReports) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string report;  // the report file the case names or the batch's default
    std::string error;   // the run's error, or the batch's problem text
  };
  const std::vector<Case> cases = {
      {"run without --router",
       {"run", "--practice", "V4", "--device", "AX7501", "--sheet", kSheetV4, "--report",
        "run.json"},
       "run.json",
       "the command line was refused: --router is required"},
      {"run with a word it does not know",
       {"run", "--practice", "V4", "--device", "AX7501", "--router", "127.0.0.1", "--sheet",
        kSheetV4, "--report", "run.json", "--pasword", "Hunter2-secret"},
       "run.json",
       "the command line was refused"},
      {"batch with --parallel 0",
       {"batch", "jobs.csv", "--parallel", "0", "--failed-jobs", "failed.csv"},
       "batch-report.json",
       "the command line was refused: --parallel: Value 0 not in range 1 to 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.report) << R"({"exit_status": 1, "outcome": "failed"})";
    std::ofstream(dir / "failed.csv") << "old,list\n";
    const Output o = cpe_configure(c.args);
    EXPECT_EQ(o.status, 2) << o.err;
    const auto report = json_file(c.report);
    EXPECT_EQ(report["outcome"], "bad input");
    EXPECT_EQ(report["exit_status"], 2);
    if (c.args[0] == "run") {
      EXPECT_EQ(report["error"], c.error);
    } else {
      ASSERT_EQ(report["problem_list"].size(), 1u);
      EXPECT_EQ(report["problem_list"][0]["text"], c.error);
      EXPECT_EQ(testing::read_file_lines(dir / "failed.csv").back(),
                "# the jobs file was refused: 1 problem");
    }
    EXPECT_THAT(testing::read_whole_file(dir / c.report), Not(HasSubstr("Hunter2")));
  }
}

// A job stopped by the sheet check counts its problems: total and totals agree with the list.
TEST_F(FieldTeam, AJobStoppedByTheCheckCountsItsProblems) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  std::ofstream(dir / "jobs.csv") << kHeading << job_line("127.0.0.1", router.port(), "V3");
  const Output o = cpe_configure({"batch", "jobs.csv", "--report", "report.json"},
                                 {std::string("CPE_FIELD_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(o.status, 8) << o.out << o.err;
  const auto report = json_file("report.json");
  const auto& job = report["jobs"][0];
  EXPECT_EQ(job["outcome"], "sheet has problems");
  ASSERT_GT(job["problem_list"].size(), 0u);
  EXPECT_EQ(job["problems"]["sheet_check"], job["problem_list"].size());
  EXPECT_EQ(job["problems"]["total"], job["problem_list"].size());
  EXPECT_EQ(report["totals"]["problems"]["total"], job["problem_list"].size());
  for (const auto& entry : job["problem_list"]) {
    if (entry["kind"] == "not_accepted") {
      const std::string answer = entry["answer"];
      EXPECT_FALSE(answer.empty());
      EXPECT_EQ(answer.find('\n'), std::string::npos);
    }
  }
}

// A value the router model refuses names its cell as the culprit in the job's problem list; the
// command's other cells follow it.
TEST_F(FieldTeam, TheProblemListNamesTheCellOfTheRefusedValue) {
  {
    std::ifstream in(kSheetV4);
    std::ofstream out(dir / "e67.csv");
    int row = 0;
    for (std::string line; std::getline(in, line);) {
      if (++row == 67) line = ",Max clients,number/Zyxel default,Zyxel default,\"x,--Enable 0\",,";
      out << line << '\n';
    }
  }
  testing::EmulatorProcess router({"--model", "AX7501"});
  const Output o = cpe_configure({"run", "--practice", "V4", "--device", "AX7501", "--router",
                                  "127.0.0.1", "--port", router.port(), "--sheet", "e67.csv",
                                  "--report", "run.json", "--password-env", "CPE_FIELD_PW"},
                                 {std::string("CPE_FIELD_PW=") + testing::kEmulatorPassword});
  EXPECT_EQ(o.status, 8) << o.out << o.err;
  const auto report = json_file("run.json");
  const auto& list = report["problem_list"];
  const auto refused = std::find_if(list.begin(), list.end(),
                                    [](const auto& p) { return p["kind"] == "not_accepted"; });
  ASSERT_NE(refused, list.end()) << list.dump(2);
  EXPECT_EQ((*refused)["culprit"], "E67");
  EXPECT_EQ((*refused)["sources"][0]["cells"][0], "E67");
  EXPECT_GT((*refused)["sources"].size(), 1u);
}

// A router left partly configured is named in its job's line and the summary, with where the
// jobs to run again are.
TEST_F(FieldTeam, PartlyConfiguredRoutersAreNamedInTheLinesAndTheSummary) {
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "answer_timeout_s": 1})";
  testing::EmulatorProcess router({"--model", "AX7501", "--hang-on", "cfg wlan"});
  std::ofstream(dir / "jobs.csv") << kHeading << job_line("127.0.0.1", router.port());
  const std::vector<std::string> env = {std::string("CPE_FIELD_PW=") + testing::kEmulatorPassword};
  struct Case {
    std::vector<std::string> more;
    std::string last_line;
  };
  const std::vector<Case> table = {
      {{"--failed-jobs", "failed.csv"},
       "Routers left partly configured: 1 (run them again with failed.csv)"},
      {{}, "Routers left partly configured: 1 (--failed-jobs FILE writes them for a rerun)"},
  };
  for (const Case& c : table) {
    std::vector<std::string> args = {"batch", "jobs.csv", "--retries", "0"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const Output o = cpe_configure(args, env);
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    std::vector<std::string> lines;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u) << o.out;
    EXPECT_THAT(lines[1], ::testing::StartsWith("line 2: 127.0.0.1:" + router.port() + " failed"));
    EXPECT_THAT(lines[1], EndsWith("; router partly configured"));
    EXPECT_THAT(o.out, HasSubstr(" router ")) << "the summary's column";
    EXPECT_THAT(o.out, ::testing::ContainsRegex("\n2 +127\\.0\\.0\\.1:[0-9]+ +failed +partly "
                                                "configured +[0-9.]+  -\n"));
    const auto summary_end = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
      return l.starts_with("Routers left partly configured");
    });
    ASSERT_NE(summary_end, lines.rend()) << o.out;
    EXPECT_EQ(*summary_end, c.last_line);
  }
}

}  // namespace
}  // namespace cpe
