// cpe-configure as a technician meets it: every argument error and every input the command line
// can check before connecting exits 2 with its message, and the router (zyxel-emulator on
// 127.0.0.1) has received nothing; the other exit statuses against the emulator; what the
// command line says while it works; Ctrl-C during an answer that never comes.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/batch.h"
#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"
#include "support/silent_port.h"
#include "support/terminal_process.h"
#include "support/time_margin.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read(const fs::path& p) { return testing::read_whole_file(p); }
std::vector<std::string> read_lines(const fs::path& p) { return testing::read_file_lines(p); }

struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

using testing::SilentPort;

constexpr const char* kPasswordVariable = "CPE_CLI_ROUTER_PW";

class CommandLine : public testing::CliFolder {
 protected:
  CommandLine() : CliFolder("cpe_cli_") {}
  void SetUp() override {
    CliFolder::SetUp();
    fs::create_directories(dir / "adir");
  }

  // cpe-configure with `args` in the test's folder, standard output and error apart.
  Output cpe_configure(std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path err = dir / "stderr.txt";
    const auto result = testing::run_program(argv, env, std::chrono::seconds(60), err.string());
    Output output{result.exit_code, result.out, read(err)};
    fs::remove(err);
    return output;
  }

  static std::vector<std::string> with_password() {
    return {std::string(kPasswordVariable) + "=" + testing::kEmulatorPassword};
  }

  // A run that takes its password from kPasswordVariable.
  static std::vector<std::string> run_args(const std::string& port) {
    std::vector<std::string> args = CliFolder::run_args(port);
    args.insert(args.end(), {"--password-env", kPasswordVariable});
    return args;
  }

  std::vector<fs::path> transcripts() const {
    if (!fs::exists(dir / "transcripts")) return {};
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir / "transcripts")) {
      found.push_back(entry.path());
    }
    return found;
  }
};

TEST_F(CommandLine, EveryArgumentErrorExitsTwoWithTheParsersMessageAndAHint) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> said;  // parts of standard error
  };
  const std::string sheet = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv";
  const std::vector<std::string> run = {"run",      "--practice", "V4",      "--device", "AX7501",
                                        "--router", "127.0.0.1",  "--sheet", sheet};
  const auto plus = [&run](std::vector<std::string> more) {
    std::vector<std::string> args = run;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::vector<Case> table = {
      {{}, {"A subcommand is required", "name what to do first: preview, check, run or batch"}},
      {{"rnu"}, {"\"rnu\" is not a subcommand; did you mean run?"}},
      {{"run", "--practise", "V4", "--device", "AX7501", "--router", "r", "--sheet", sheet},
       {"cpe-configure run: --practice is required",
        "--practise is not an option of run; did you mean --practice?",
        "Run \"cpe-configure run --help\" for the options."}},
      {plus({"--pasword-env", "X"}), {"did you mean --password-env?"}},
      // A slip of the keyboard on the way to --password: the parser's message would quote the
      // word after it.
      {plus({"--passwrd", "s3cret-typed"}), {"never given on the command line"}},
      {plus({"--password", "s3cret-typed"}),
       {"never given on the command line", "--password-env NAME", "--password-file PATH",
        "asked for it without echo"}},
      {plus({"--password-env", "A", "--password-file", "B"}), {"excludes"}},
      {plus({"extra"}), {"The following argument was not expected: extra"}},
      {plus({"--connect-timeout", "-1"}), {"--connect-timeout", "number of seconds"}},
      {plus({"--answer-timeout", "soon"}), {"--answer-timeout", "number of seconds"}},
      {plus({"--answer-timeout", "nan"}), {"--answer-timeout"}},
      {{"preview", "--practice", "V4", "--device", "AX7501", "--sheet", sheet, "--print", "all"},
       {"cpe-configure preview: --print: all not in {commands,log,message}"}},
      {{"batch", "jobs.csv", "--parallel", "0"}, {"--parallel"}},
      {{"batch", "jobs.csv", "--retries", "-1"}, {"--retries"}},
      {{"batch"}, {"jobs is required"}},
      {{"check", "--practice", "V4", "--device", "AX7501", "--sheet", sheet, "--format", "yaml"},
       {"cpe-configure check: --format: yaml not in {text,json}"}},
      {{"check", "--practice", "V4", "--sheet", sheet, "--devise", "AX7501"},
       {"did you mean --device?"}},
  };
  for (const auto& [args, said] : table) {
    const Output o = cpe_configure(args);
    EXPECT_EQ(o.status, 2) << ::testing::PrintToString(args) << o.err;
    for (const std::string& part : said) {
      EXPECT_THAT(o.err, HasSubstr(part)) << ::testing::PrintToString(args);
    }
    EXPECT_THAT(o.err, Not(HasSubstr("s3cret-typed"))) << "the password was repeated";
    EXPECT_EQ(o.out, "") << ::testing::PrintToString(args);
  }
}

TEST_F(CommandLine, VersionAndHelpExitZeroAndHelpListsEveryExitStatus) {
  const Output version = cpe_configure({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("cpe-configure [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"run", "--help"}, {"batch", "--help"}}) {
    const Output help = cpe_configure(args);
    EXPECT_EQ(help.status, 0);
    for (const char* status :
         {"  0 ", "  1 ", "  2 ", "  3 ", "  4 ", "  5 ", "  6 ", "  7 ", "  8 ", "  130 "}) {
      EXPECT_THAT(help.out, HasSubstr(status)) << ::testing::PrintToString(args);
    }
  }
  EXPECT_THAT(cpe_configure({"run", "--help"}).out, HasSubstr("--answer-timeout"));
  EXPECT_THAT(cpe_configure({"batch", "--help"}).out, HasSubstr("--failed-jobs"));
}

// Input that is known to be bad before connecting never reaches the router: not even the login.
TEST_F(CommandLine, InputCheckedBeforeConnectingExitsTwoAndSendsNothing) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  std::ofstream(dir / "afile") << "x";
  struct Case {
    std::vector<std::string> change;  // options added to (or replacing) the good run
    std::string said;
    std::vector<std::string> env = with_password();
  };
  const std::vector<Case> table = {
      {{"--port", "abc"}, "the port must be a whole number from 1 to 65535: \"abc\""},
      {{"--port", "0"}, "the port must be a whole number from 1 to 65535: \"0\""},
      {{"--port", "65536"}, "the port must be a whole number from 1 to 65535: \"65536\""},
      {{"--sheet", "nope.csv"}, "no such sheet file: nope.csv (looked for in " + dir.string()},
      {{"--sheet", "examples/best-practice-v4.csv"},
       "no such sheet file: examples/best-practice-v4.csv"},
      {{"--sheet", "adir/"}, "the sheet file is a folder: adir/"},
      {{"--save", "nofolder/x.json"}, "the folder to save in does not exist: nofolder"},
      {{"--save", "adir"}, "the save path names a folder, not a file: adir"},
      {{"--save", "adir/"}, "the save path names a folder, not a file: adir/"},
      {{"--save", "afile/x.json"}, "the folder to save in is not a folder: afile"},
      {{"--settings", "elsewhere.json"}, "the settings file elsewhere.json does not exist"},
      {{"--practice", "V5"}, "--practice must be V4 or V3"},
      {{"--device", "AX9"}, "--device must be AX7501, EX5601-T0 or WX5600"},
      {{"--host-key", "aa:bb"}, "--host-key must be a fingerprint"},
      {{}, "the password variable CPE_CLI_ROUTER_PW is not set", {}},
  };
  for (const Case& c : table) {
    std::vector<std::string> args = run_args(router.port());
    for (std::size_t i = 0; i + 1 < c.change.size(); i += 2) {
      const auto at = std::find(args.begin(), args.end(), c.change[i]);
      if (at != args.end()) {
        *(at + 1) = c.change[i + 1];
      } else {
        args.insert(args.end(), {c.change[i], c.change[i + 1]});
      }
    }
    const Output o = cpe_configure(args, c.env);
    EXPECT_EQ(o.status, 2) << ::testing::PrintToString(c.change) << o.out << o.err;
    EXPECT_THAT(o.err, HasSubstr("cpe-configure run: " + c.said))
        << ::testing::PrintToString(c.change);
    EXPECT_THAT(o.out, Not(HasSubstr("Connecting to")));
    EXPECT_EQ(read(log), "") << ::testing::PrintToString(c.change);
    EXPECT_TRUE(transcripts().empty()) << ::testing::PrintToString(c.change);
  }
  EXPECT_FALSE(fs::exists(dir / "nofolder"));
  EXPECT_TRUE(fs::is_directory(dir / "adir"));
}

TEST_F(CommandLine, ExitStatusesOfRunsAgainstTheRouter) {
  testing::EmulatorProcess ax({"--model", "AX7501"});
  testing::EmulatorProcess ex({"--model", "EX5601-T0"});
  std::ofstream(dir / "empty.csv") << "";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string said;  // a part of standard output
  };
  auto v3_on_ex = run_args(ex.port());
  v3_on_ex[2] = "V3";
  v3_on_ex[4] = "EX5601-T0";
  v3_on_ex[10] = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v3.csv";
  auto empty = run_args(ax.port());
  empty[10] = "empty.csv";
  const std::vector<Case> table = {
      {"completed", run_args(ax.port()), with_password(), 0, "! Successfully finished with ZyCLI"},
      // The EX 5601-T0 has MGMT from the factory and does not accept the V3 sheet's "cfg wan add".
      {"completed with problems", v3_on_ex, with_password(), 7,
       "! Finished with ZyCLI, problems: 1"},
      {"login refused",
       run_args(ax.port()),
       {std::string(kPasswordVariable) + "=wrong"},
       3,
       "! An error occurred: "},
      {"nothing listening", run_args("1"), with_password(), 3, "! An error occurred: "},
      {"empty sheet", empty, with_password(), 4, "! No data found."},
  };
  for (const Case& c : table) {
    const Output o = cpe_configure(c.args, c.env);
    EXPECT_EQ(o.status, c.status) << c.name << "\n" << o.out << o.err;
    EXPECT_THAT(o.out, HasSubstr(c.said)) << c.name;
    EXPECT_THAT(o.out, HasSubstr("Connecting to 127.0.0.1:" + c.args[8] + " as root ...\n"))
        << c.name;
  }
}

TEST_F(CommandLine, SaysWhatItDoesAndWhereTheDumpAndTranscriptWent) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  auto args = run_args(router.port());
  args.insert(args.end(), {"--save", "config.json", "--verbose"});
  const Output saved = cpe_configure(args, with_password());
  ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
  EXPECT_THAT(saved.out,
              ::testing::StartsWith("Connecting to 127.0.0.1:" + router.port() + " as root ...\n"));
  ASSERT_EQ(transcripts().size(), 1u);
  const std::string transcript = "transcripts/" + transcripts()[0].filename().string();
  EXPECT_THAT(saved.out,
              ::testing::EndsWith("Dump saved to config.json; transcript: " + transcript + "\n"));
  EXPECT_TRUE(fs::exists(dir / "config.json"));
  // --verbose: each diagnostic value says what it is.
  for (const std::string& line : std::vector<std::string>{
           "router: 127.0.0.1\n", "port: " + router.port() + "\n", "user: root\n",
           "answer length: 20\n", "save path: config.json\n"}) {
    EXPECT_THAT(saved.err, HasSubstr(line));
  }
  EXPECT_THAT(saved.err, Not(HasSubstr("\n127.0.0.1\n")));
  EXPECT_THAT(saved.err, Not(HasSubstr("\n20\n")));

  // Without --save, and without transcripts.
  fs::remove_all(dir / "transcripts");
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "transcript_dir": ""})";
  const Output unsaved = cpe_configure(run_args(router.port()), with_password());
  EXPECT_EQ(unsaved.status, 0);
  EXPECT_THAT(unsaved.out, ::testing::EndsWith("No dump saved (no --save given); no transcript\n"));
  EXPECT_THAT(unsaved.err, Not(HasSubstr("answer length"))) << "diagnostics only with --verbose";

  // A run that does not reach its end leaves an earlier file as it was, and says so.
  std::ofstream(dir / "config.json") << "earlier";
  auto refused = run_args(router.port());
  refused.insert(refused.end(), {"--save", "config.json"});
  const Output failed = cpe_configure(refused, {std::string(kPasswordVariable) + "=wrong"});
  EXPECT_EQ(failed.status, 3);
  EXPECT_THAT(failed.out, HasSubstr("No dump saved (the run did not reach its end; config.json "
                                    "is as it was); no transcript\n"));
  EXPECT_EQ(read(dir / "config.json"), "earlier");
}

TEST_F(CommandLine, TimeOutsAndTheSettingsFileFromTheCommandLine) {
  // A port that takes the connection and never speaks SSH: the connect time-out of the command
  // line, not settings.json's 10 s.
  const SilentPort silent;
  const auto start = Clock::now();
  auto args = run_args(silent.port());
  args.insert(args.end(), {"--connect-timeout", "0.5"});
  const Output silence = cpe_configure(args, with_password());
  EXPECT_EQ(silence.status, 3) << silence.out << silence.err;
  EXPECT_THAT(silence.out, HasSubstr("Connecting to 127.0.0.1:" + silent.port() + " as root ..."));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

  // An answer that never comes: the answer time-out of the command line, over the settings
  // file's, over settings.json's.
  testing::EmulatorProcess router({"--model", "AX7501", "--hang-on", "cfg lan edit"});
  std::ofstream(dir / "adir" / "quick.json") << R"({"pace_scale": 0, "answer_timeout_s": 0.4})";
  auto from_file = run_args(router.port());
  from_file.insert(from_file.end(), {"--settings", "adir/quick.json"});
  const Output file = cpe_configure(from_file, with_password());
  EXPECT_EQ(file.status, 1) << file.out << file.err;
  EXPECT_THAT(file.out, HasSubstr("! Run stopped: no answer from the router within 0.4 s to: "
                                  "cfg lan edit"));
  from_file.insert(from_file.end(), {"--answer-timeout", "0.3"});
  const Output option = cpe_configure(from_file, with_password());
  EXPECT_EQ(option.status, 1);
  EXPECT_THAT(option.out, HasSubstr("no answer from the router within 0.3 s to: cfg lan edit"));

  std::ofstream(dir / "adir" / "broken.json") << R"({"answer_timeout": 1})";
  auto broken = run_args(router.port());
  broken.insert(broken.end(), {"--settings", "adir/broken.json"});
  const Output bad = cpe_configure(broken, with_password());
  EXPECT_EQ(bad.status, 2);
  EXPECT_THAT(bad.err, HasSubstr("adir/broken.json: unknown setting \"answer_timeout\""));
}

// cpe-configure started in the test's folder, its output into files, for tests that signal it.
class Started {
 public:
  Started(const fs::path& dir, std::vector<std::string> args, std::vector<std::string> env)
      : dir_(dir) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> environment = testing::environment_with(env);
    auto c_argv = testing::c_strings(argv);
    auto c_env = testing::c_strings(environment);
    if (posix_spawnp(&pid_, c_argv[0], &actions, nullptr, c_argv.data(), c_env.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Started() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void signal(int number) const { kill(pid_, number); }
  // The exit code (-1 when killed by a signal or still running after `limit`).
  int wait(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string out() const { return read(dir_ / "stdout.txt"); }
  std::string err() const { return read(dir_ / "stderr.txt"); }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
};

// Waits up to 20 s for the router's log to hold a line containing `text`.
bool logged(const fs::path& log, const std::string& text) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    for (const std::string& line : read_lines(log)) {
      if (line.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(CommandLine, CtrlCDuringAnAnswerThatNeverComesStopsTheRunWithinASecond) {
  // settings.json would wait 60 s for the answer.
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "answer_timeout_s": 60})";
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router(
      {"--model", "AX7501", "--hang-on", "cfg lan edit", "--log", log.string()});
  Started run(dir, run_args(router.port()), with_password());
  ASSERT_TRUE(logged(log, "cfg lan edit")) << run.out() << run.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto asked = Clock::now();
  run.signal(SIGINT);
  const int status = run.wait(std::chrono::seconds(30));
  const auto took = Clock::now() - asked;
  EXPECT_EQ(status, 6) << run.out() << run.err();
  EXPECT_LT(took, testing::with_load_margin(std::chrono::seconds(1)))
      << "the stop waited for the answer";
  EXPECT_THAT(run.out(), HasSubstr("! Run stopped: the run was stopped by the operator"));
  EXPECT_THAT(run.err(), HasSubstr("Stopping within a second"));
  const auto received = read_lines(log);
  ASSERT_FALSE(received.empty());
  EXPECT_THAT(received.back(), HasSubstr("cfg lan edit")) << "nothing is sent after the stop";
}

TEST_F(CommandLine, CtrlCWhileTheRouterTakesTheConnectionAndNeverSpeaks) {
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "connect_timeout_s": 60})";
  const SilentPort silent;
  Started run(dir, run_args(silent.port()), with_password());
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (run.out().find("Connecting to") == std::string::npos && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = Clock::now();
  run.signal(SIGINT);
  const int status = run.wait(std::chrono::seconds(30));
  EXPECT_EQ(status, 6) << run.out() << run.err();
  EXPECT_LT(Clock::now() - asked, testing::with_load_margin(std::chrono::seconds(1)));
  EXPECT_THAT(run.out(), HasSubstr("Connecting to 127.0.0.1:" + silent.port() + " as root ..."));
  EXPECT_THAT(run.out(), HasSubstr("! Run stopped: the run was stopped by the operator"));
}

// A jobs file line for the example V4 sheet on an AX 7501 at `port`.
std::string job_line(const std::string& port, const std::string& variable,
                     const std::string& save) {
  return "127.0.0.1," + port + ",root," + variable + ",V4,AX7501," + CPE_EXAMPLES_DIR +
         "/best-practice-v4.csv,," + save + ",\n";
}

constexpr const char* kJobsHeading =
    "router,port,user,password variable,practice,device,sheet,page,save path,privileges\n";

TEST_F(CommandLine, BatchTriesALostConnectionAgainAndListsTheJobsThatDidNotComplete) {
  const fs::path drops_log = dir / "drops.log";
  const fs::path refuses_log = dir / "refuses.log";
  // The first router drops its first connection at the sixth request; the second has another
  // password than the jobs file gives.
  testing::EmulatorProcess drops({"--model", "AX7501", "--drop-after", "5", "--drop-connections",
                                  "1", "--log", drops_log.string()});
  testing::EmulatorProcess refuses({"--model", "AX7501", "--log", refuses_log.string()},
                                   "another-password");
  std::ofstream(dir / "jobs.csv") << kJobsHeading << job_line(drops.port(), "PW_A", "a.json")
                                  << job_line(refuses.port(), "PW_B", "b.json");
  const std::vector<std::string> env = {std::string("PW_A=") + testing::kEmulatorPassword,
                                        std::string("PW_B=") + testing::kEmulatorPassword};
  const Output o =
      cpe_configure({"batch", "jobs.csv", "--parallel", "2", "--failed-jobs", "failed.csv"}, env);
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_THAT(o.out, HasSubstr("line 2: 127.0.0.1:" + drops.port() +
                               " failed: the connection to the router was lost"));
  EXPECT_THAT(o.out, HasSubstr("; attempt 2 of 3 in "));
  EXPECT_THAT(o.out, HasSubstr("line 3: 127.0.0.1:" + refuses.port() + " connect failed: "));
  EXPECT_THAT(o.out, HasSubstr("1 of 2 runs completed"));
  EXPECT_THAT(o.out, HasSubstr("Report: batch-report.json\n"));
  EXPECT_THAT(o.out, Not(HasSubstr("\x1b[K"))) << "no live line off a terminal";

  // The report is written without --report.
  const auto report = nlohmann::json::parse(read(dir / "batch-report.json"));
  EXPECT_EQ(report["exit_status"], 1);
  const auto& dropped = report["jobs"][0];
  EXPECT_EQ(dropped["outcome"], "completed");
  EXPECT_EQ(dropped["attempts"], 2);
  ASSERT_EQ(dropped["earlier_attempts"].size(), 1u);
  EXPECT_THAT(dropped["earlier_attempts"][0]["error"].get<std::string>(),
              HasSubstr("the connection to the router was lost"));
  EXPECT_EQ(dropped["port"], std::stoi(drops.port()));
  EXPECT_EQ(dropped["file"], "a.json");
  const auto& refused = report["jobs"][1];
  EXPECT_EQ(refused["outcome"], "connect failed");
  EXPECT_EQ(refused["exit_status"], 3);
  EXPECT_EQ(refused["attempts"], 3);
  EXPECT_EQ(report["totals"]["attempts"], 5);
  EXPECT_EQ(report["totals"]["completed"], 1);
  // Each attempt is a whole run from the start, with a transcript of its own.
  const auto received = read_lines(drops_log);
  EXPECT_EQ(std::count(received.begin(), received.end(), "sys atcd"), 2);
  EXPECT_EQ(received[6], "sys atcd") << "the repeat began after the sixth request";
  EXPECT_EQ(received.back(), "zycli cfgdump romd");
  EXPECT_EQ(read(refuses_log), "");
  EXPECT_EQ(transcripts().size(), 5u);
  EXPECT_TRUE(fs::exists(dir / "a.json"));
  EXPECT_FALSE(fs::exists(dir / "b.json"));

  // The failed jobs, ready to run again: here once the right password is given.
  const auto failed = parse_jobs(read(dir / "failed.csv"));
  ASSERT_EQ(failed.size(), 1u) << read(dir / "failed.csv");
  EXPECT_EQ(failed[0].inputs.router_port, refuses.port());
  EXPECT_EQ(failed[0].save_path, "b.json");
  const Output again =
      cpe_configure({"batch", "failed.csv", "--report", "again.json"}, {"PW_B=another-password"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_TRUE(fs::exists(dir / "b.json"));
}

TEST_F(CommandLine, BatchRefusesJobsInEachOthersWayWhenTheFileIsChecked) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  testing::EmulatorProcess other({"--model", "AX7501", "--log", log.string()});
  const std::vector<std::string> env = {std::string("PW=") + testing::kEmulatorPassword};
  struct Case {
    std::string jobs;
    std::vector<std::string> more;
    std::string said;
  };
  const std::vector<Case> table = {
      {job_line(router.port(), "PW", "a.json") + job_line(router.port(), "PW", "b.json"),
       {},
       "jobs file line 2, column 1 (router address): the same router and port as line 1"},
      {job_line(router.port(), "PW", "a.json") + job_line(other.port(), "PW", "./a.json"),
       {},
       "jobs file line 2, column 9 (save path): the same save path as line 1"},
      {job_line(router.port(), "PW", "nofolder/a.json"),
       {},
       "jobs file line 1, column 9 (save path): the folder to save in does not exist"},
      {job_line("ssh", "PW", ""), {}, "jobs file line 1, column 2 (port): the port must be"},
      {job_line(router.port(), "PW", "a.json"),
       {"--report", "a.json"},
       "--report a.json is the save path of jobs file line 1"},
      {job_line(router.port(), "PW", ""),
       {"--failed-jobs", "adir/"},
       "--failed-jobs: the save path names a folder"},
      {job_line(router.port(), "PW", ""),
       {"--failed-jobs", "./jobs.csv"},
       "--failed-jobs ./jobs.csv is the jobs file itself"},
      {job_line(router.port(), "PW_UNSET", ""),
       {},
       "jobs file line 1: the password variable PW_UNSET is not set"},
  };
  for (const Case& c : table) {
    std::ofstream(dir / "jobs.csv") << c.jobs;
    std::vector<std::string> args = {"batch", "jobs.csv"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const Output o = cpe_configure(args, env);
    EXPECT_EQ(o.status, 2) << c.said << "\n" << o.out << o.err;
    EXPECT_THAT(o.err, HasSubstr("cpe-configure batch: " + c.said));
    EXPECT_THAT(o.err, HasSubstr("no router was touched"));
    EXPECT_EQ(read(log), "") << c.said;
    EXPECT_TRUE(transcripts().empty()) << c.said;
    EXPECT_FALSE(fs::exists(dir / "batch-report.json")) << "no batch ran";
  }
}

TEST_F(CommandLine, CtrlCStopsTheBatchAndTheJobsNotStartedNeverConnect) {
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "answer_timeout_s": 60})";
  const fs::path hangs_log = dir / "hangs.log";
  const fs::path second_log = dir / "second.log";
  const fs::path third_log = dir / "third.log";
  testing::EmulatorProcess hangs(
      {"--model", "AX7501", "--hang-on", "cfg lan edit", "--log", hangs_log.string()});
  testing::EmulatorProcess second({"--model", "AX7501", "--log", second_log.string()});
  testing::EmulatorProcess third({"--model", "AX7501", "--log", third_log.string()});
  std::ofstream(dir / "jobs.csv") << job_line(hangs.port(), "PW", "")
                                  << job_line(second.port(), "PW", "")
                                  << job_line(third.port(), "PW", "");
  Started batch(dir, {"batch", "jobs.csv", "--failed-jobs", "failed.csv"},
                {std::string("PW=") + testing::kEmulatorPassword});
  ASSERT_TRUE(logged(hangs_log, "cfg lan edit")) << batch.out() << batch.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto asked = Clock::now();
  batch.signal(SIGINT);
  const int status = batch.wait(std::chrono::seconds(30));
  const auto took = Clock::now() - asked;
  EXPECT_EQ(status, 6) << batch.out() << batch.err();
  EXPECT_LT(took, testing::with_load_margin(std::chrono::seconds(1)))
      << "the stop waited for the answer";
  EXPECT_THAT(batch.out(), HasSubstr("line 2: 127.0.0.1:" + second.port() + " not started"));
  const auto report = nlohmann::json::parse(read(dir / "batch-report.json"));
  EXPECT_EQ(report["exit_status"], 6);
  EXPECT_EQ(report["jobs"][0]["outcome"], "stopped");
  EXPECT_EQ(report["jobs"][0]["exit_status"], 6);
  EXPECT_EQ(report["jobs"][1]["outcome"], "not started");
  EXPECT_EQ(report["jobs"][2]["outcome"], "not started");
  EXPECT_EQ(report["jobs"][2]["attempts"], 0);
  EXPECT_EQ(report["totals"]["not_started"], 2);
  EXPECT_EQ(read(second_log), "") << "a job not started logged in";
  EXPECT_EQ(read(third_log), "") << "a job not started logged in";
  EXPECT_THAT(read_lines(hangs_log).back(), HasSubstr("cfg lan edit"));
  EXPECT_EQ(parse_jobs(read(dir / "failed.csv")).size(), 3u) << "none of them completed";
}

TEST_F(CommandLine, BatchOnATerminalKeepsALiveLine) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  std::ofstream(dir / "jobs.csv") << job_line(router.port(), "PW", "");
  testing::OnATerminal terminal(dir, {"batch", "jobs.csv"},
                                {std::string("PW=") + testing::kEmulatorPassword});
  const int status = terminal.wait_for_end(std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << terminal.output();
  EXPECT_EQ(WEXITSTATUS(status), 0) << terminal.output();
  const std::string& out = terminal.output();
  EXPECT_THAT(out, HasSubstr("\r\x1b[Kline 1: 127.0.0.1:" + router.port() +
                             " started\r\n"
                             "done 0 / failed 0 / running 1 / waiting 0"));
  EXPECT_THAT(out, HasSubstr("\r\x1b[Kline 1: 127.0.0.1:" + router.port() +
                             " completed\r\n"
                             "done 1 / failed 0 / running 0 / waiting 0"));
  EXPECT_THAT(out, HasSubstr("1 of 1 runs completed"));
}

}  // namespace
}  // namespace cpe
