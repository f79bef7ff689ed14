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
#include <sys/stat.h>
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
#include "core/models.h"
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
  // `input`: a file for its standard input (empty: /dev/null).
  Output cpe_configure(std::vector<std::string> args, std::vector<std::string> env = {},
                       const std::string& input = "") {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path err = dir / "stderr.txt";
    const auto result =
        testing::run_program(argv, env, std::chrono::seconds(60), err.string(), input);
    Output output{result.exit_code, result.out, read(err)};
    fs::remove(err);
    return output;
  }

  // `command` run by bash in the test's folder, for what only a shell can give (<(...)).
  Output cpe_configure_shell(const std::string& command) {
    const fs::path err = dir / "stderr.txt";
    const auto result = testing::run_program({"env", "-C", dir.string(), "bash", "-c", command}, {},
                                             std::chrono::seconds(60), err.string());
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
    return testing::files_ending(dir / "transcripts", ".log");
  }
  // The router's dumps before clearing kept beside the transcripts.
  std::vector<fs::path> before_dumps() const {
    return testing::files_ending(dir / "transcripts", ".before.romd.json");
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
      {{},
       {"A subcommand is required",
        "name what to do first: preview, check, run, batch, diff, history or help"}},
      {{"rnu"}, {"argument 1 is not a subcommand; did you mean run?"}},
      // A misspelt option gets its hint alone (the command line's own table has the lines).
      {{"run", "--practise", "V4", "--device", "AX7501", "--router", "r", "--sheet", sheet},
       {"argument 2 is not an option of run; did you mean --practice?"}},
      {plus({"--pasword-env", "X"}), {"did you mean --password-env?"}},
      // A slip of the keyboard on the way to --password: the parser's message would quote the
      // word after it.
      {plus({"--passwrd", "s3cret-typed"}), {"never given on the command line"}},
      {plus({"--password", "s3cret-typed"}),
       {"never given on the command line", "--password-env NAME", "--password-file PATH",
        "asked for it without echo"}},
      {plus({"--password-env", "A", "--password-file", "B"}), {"excludes"}},
      {plus({"extra"}), {"cpe-configure run: argument 10 was not expected; it is not shown"}},
      {plus({"--connect-timeout", "-1"}), {"--connect-timeout", "number of seconds"}},
      {plus({"--answer-timeout", "soon"}), {"--answer-timeout", "number of seconds"}},
      {plus({"--answer-timeout", "nan"}), {"--answer-timeout"}},
      {{"preview", "--practice", "V4", "--device", "AX7501", "--sheet", sheet, "--print", "all"},
       {"cpe-configure preview: --print: all not in {commands,log,message}"}},
      {{"batch", "jobs.csv", "--parallel", "0"}, {"--parallel"}},
      {{"batch", "jobs.csv", "--retries", "-1"}, {"--retries"}},
      {{"batch"}, {"jobs is required"}},
      {{"diff"}, {"cpe-configure diff: before is required"}},
      {{"diff", "a.json", "b.json", "--ignor", "/x"}, {"did you mean --ignore?"}},
      {{"diff", "a.json", "b.json", "c.json"},
       {"cpe-configure diff: argument 4 was not expected; it is not shown"}},
      {{"diff", "a.json", "b.json", "--format", "yaml"},
       {"cpe-configure diff: --format: yaml not in {text,json}"}},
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

// What may be the password, typed where the parser does not expect it: its position is named, the
// word itself never reaches standard error.
TEST_F(CommandLine, AMistypedPasswordOptionOrAStrayPasswordIsNeverShown) {
  const std::string sheet = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv";
  const std::vector<std::string> run = {"run",      "--practice", "V4",      "--device", "AX7501",
                                        "--router", "127.0.0.1",  "--sheet", sheet};
  struct Case {
    std::vector<std::string> more;
    std::vector<std::string> said;
  };
  const std::vector<Case> table = {
      // ssh's -p: the word after it is taken for a port, and not shown either.
      {{"-p", "S3cr3tPW"}, {"argument 10 is not an option of run; use --port"}},
      {{"-password", "S3cr3tPW"}, {"argument 11 was not expected", "never given"}},
      {{"--router-password", "S3cr3tPW"}, {"argument 11 was not expected", "never given"}},
      {{"--ssh-password=S3cr3tPW"}, {"argument 10 was not expected", "never given"}},
      {{"\xE2\x80\x94password", "S3cr3tPW"}, {"argument 11 was not expected"}},
      {{"S3cr3tPW"}, {"argument 10 was not expected; it is not shown"}},
      {{"--verbose", "S3cr3tPW", "--port", "22"}, {"argument 11 was not expected"}},
      // A parser error of its own kind while a password option stands on the line.
      {{"--pw", "S3cr3tPW", "--port"}, {"never given"}},
  };
  for (const auto& [more, said] : table) {
    std::vector<std::string> args = run;
    args.insert(args.end(), more.begin(), more.end());
    const Output o = cpe_configure(args);
    EXPECT_EQ(o.status, 2) << ::testing::PrintToString(more);
    for (const std::string& part : said) {
      EXPECT_THAT(o.err, HasSubstr(part)) << ::testing::PrintToString(more) << o.err;
    }
    EXPECT_THAT(o.err, Not(HasSubstr("S3cr3tPW"))) << ::testing::PrintToString(more) << o.err;
    EXPECT_THAT(o.out, Not(HasSubstr("S3cr3tPW")));
  }
  // A variable name that may be the password itself is not repeated either.
  for (const std::string name : {"S3cr3tPW", "pw=1", "CPE PW"}) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--password-env", name});
    const Output o = cpe_configure(args);
    EXPECT_EQ(o.status, 2) << name;
    EXPECT_THAT(o.err, HasSubstr("the password variable given is not set")) << o.err;
    EXPECT_THAT(o.err, Not(HasSubstr(name)));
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

// One exit rule for every subcommand: the same mistake exits the same way whichever subcommand
// met it, with the subcommand's name and the reason on standard error and nothing on standard
// output.
TEST_F(CommandLine, EverySubcommandFollowsTheSameExitRule) {
  std::ofstream(dir / "empty.csv") << "";
  const std::string sheet = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv";
  const std::vector<std::string> model = {"--practice", "V4", "--device", "AX7501"};
  const auto with = [&model](std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), model.begin(), model.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    std::string mistake;
    std::vector<std::string> args;
    int status;
    std::string said;  // a part of standard error
    std::string settings = R"({"pace_scale": 0, "answer_timeout_s": 10})";
  };
  const std::string bad_settings = "{";
  const std::vector<Case> table = {
      {"missing sheet", with({"preview"}, {"--sheet", "nope.csv"}), 2,
       "cpe-configure preview: no such sheet file: nope.csv"},
      {"missing sheet", with({"check"}, {"--sheet", "nope.csv"}), 2,
       "cpe-configure check: no such sheet file: nope.csv"},
      {"missing sheet", with({"run", "--router", "127.0.0.1"}, {"--sheet", "nope.csv"}), 2,
       "cpe-configure run: no such sheet file: nope.csv"},
      {"sheet is a folder", with({"check"}, {"--sheet", "adir/"}), 2,
       "cpe-configure check: the sheet file is a folder: adir/"},
      {"Google sheet without sign-in", with({"check"}, {"--sheet", "1AbCdEfGhIjK"}), 2,
       "credentials.json"},
      {"unwritable save path", with({"preview"}, {"--sheet", sheet, "--save", "nofolder/x.json"}),
       2, "cpe-configure preview: the folder to save in does not exist: nofolder"},
      {"unwritable save path",
       with({"run", "--router", "127.0.0.1"}, {"--sheet", sheet, "--save", "nofolder/x.json"}), 2,
       "cpe-configure run: the folder to save in does not exist: nofolder"},
      {"bad settings file", with({"preview"}, {"--sheet", sheet}), 2,
       "cpe-configure: ", bad_settings},
      {"bad settings file", with({"check"}, {"--sheet", sheet}), 2,
       "cpe-configure: ", bad_settings},
      {"bad settings file", with({"run", "--router", "127.0.0.1"}, {"--sheet", sheet}), 2,
       "cpe-configure run: ", bad_settings},
      {"bad settings file", {"batch", "jobs.csv"}, 2, "cpe-configure batch: ", bad_settings},
      {"missing jobs file",
       {"batch", "nojobs.csv"},
       2,
       "cpe-configure batch: the jobs file: cannot read nojobs.csv"},
      {"--explain with --print",
       with({"preview"}, {"--sheet", sheet, "--explain", "--print", "log"}), 2,
       "--print excludes --explain"},
      {"help for no subcommand", {"help", "bogus"}, 2, "cpe-configure help: argument 2 was not"},
      {"empty sheet", with({"preview"}, {"--sheet", "empty.csv"}), 4, ""},
      {"empty sheet", with({"check"}, {"--sheet", "empty.csv"}), 4,
       "No data found in empty.csv, page cpe-config."},
  };
  std::ofstream(dir / "jobs.csv") << "127.0.0.1,22,root," << kPasswordVariable << ",V4,AX7501,"
                                  << sheet << ",,,\n";
  for (const Case& c : table) {
    std::ofstream(dir / "settings.json") << c.settings;
    const Output o = cpe_configure(c.args, with_password());
    const std::string name = c.mistake + ": " + c.args.front();
    EXPECT_EQ(o.status, c.status) << name << "\n" << o.out << o.err;
    EXPECT_THAT(o.err, HasSubstr(c.said)) << name;
    if (c.status == 2) {
      EXPECT_EQ(o.out, "") << name;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "nofolder"));
  EXPECT_TRUE(transcripts().empty());
}

TEST_F(CommandLine, HelpSubcommandPrintsTheHelpOfTheProgramOrOfOneSubcommand) {
  EXPECT_EQ(cpe_configure({"help"}).out, cpe_configure({"--help"}).out);
  EXPECT_EQ(cpe_configure({"help", "--help"}).out, cpe_configure({"--help"}).out);
  for (const char* sub : {"preview", "check", "run", "batch", "history"}) {
    const Output help = cpe_configure({"help", sub});
    EXPECT_EQ(help.status, 0) << sub;
    EXPECT_EQ(help.out, cpe_configure({sub, "--help"}).out) << sub;
    EXPECT_THAT(help.out, HasSubstr(std::string("Usage: cpe-configure ") + sub)) << sub;
  }
  EXPECT_THAT(cpe_configure({"--help"}).out, HasSubstr("cpe-configure help SUBCOMMAND"));
  // A second word after the subcommand, which may be anything, is not repeated.
  const Output extra = cpe_configure({"help", "run", "S3cret"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_THAT(extra.err, HasSubstr("argument 3 was not expected; it is not shown"));
  EXPECT_THAT(extra.err, Not(HasSubstr("S3cret")));
}

// Input that is known to be bad before connecting never reaches the router: not even the login.
TEST_F(CommandLine, InputCheckedBeforeConnectingExitsTwoAndSendsNothing) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  std::ofstream(dir / "afile") << "x";
  // A page whose records do not end within 64 MiB (sparse: no time to write it).
  std::ofstream(dir / "endless.csv") << "a\n\"a cell";
  fs::resize_file(dir / "endless.csv", std::uintmax_t{80} << 20);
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
      {{"--device", "AX9"}, "--device must be " + device_short_names()},
      {{"--host-key", "aa:bb"}, "--host-key must be a fingerprint"},
      {{"--sheet", "endless.csv"}, "the sheet file endless.csv is refused: "},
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

// run --report: the run's result as one JSON document, the same fields as a job of the batch
// report, whatever ended the run.
TEST_F(CommandLine, RunReportsItsResultAsJson) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  auto args = run_args(router.port());
  args.insert(args.end(), {"--save", "config.json", "--report", "-"});
  const Output o = cpe_configure(args, with_password());
  ASSERT_EQ(o.status, 0) << o.err;
  // Standard output holds the report alone; the run's text went to standard error.
  const auto report = nlohmann::json::parse(o.out);
  EXPECT_THAT(o.err, HasSubstr("! Successfully finished with ZyCLI"));
  EXPECT_THAT(o.err, HasSubstr("Dump saved to config.json"));
  EXPECT_EQ(report["report_format"], 3);
  EXPECT_EQ(report["router"], "127.0.0.1");
  EXPECT_EQ(report["port"], std::stoi(router.port()));
  EXPECT_EQ(report["user"], "root");
  EXPECT_EQ(report["practice"], "Best Practice V4");
  EXPECT_EQ(report["device"], "Zyxel AX 7501");
  EXPECT_EQ(report["sheet"], std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
  EXPECT_EQ(report["page"], "cpe-config");
  EXPECT_EQ(report["outcome"], "completed");
  EXPECT_EQ(report["exit_status"], 0);
  EXPECT_EQ(report["error"], "");
  EXPECT_EQ(report["router_state"], "configured");
  EXPECT_EQ(report["problems"]["total"], 0);
  EXPECT_EQ(report["attempts"], 1);
  EXPECT_EQ(report["file"], "config.json");
  ASSERT_EQ(transcripts().size(), 1u);
  EXPECT_EQ(report["transcript"], "transcripts/" + transcripts()[0].filename().string());
  const std::string run_id = report["run_id"].get<std::string>();
  EXPECT_TRUE(std::regex_match(run_id, std::regex("[0-9]{8}-[0-9]{6}-[A-Za-z0-9._-]+-[0-9a-f]{8}")))
      << run_id;
  EXPECT_EQ(report["before_dump"], "transcripts/" + run_id + ".before.romd.json");
  ASSERT_EQ(before_dumps().size(), 1u);
  EXPECT_TRUE(std::regex_match(report["started"].get<std::string>(),
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z")));
  EXPECT_GE(report["seconds"].get<double>(), 0.0);
  EXPECT_FALSE(report.contains("line"));
  EXPECT_THAT(o.out, Not(HasSubstr(testing::kEmulatorPassword)));

  // Every other end is reported too, with its error, to a file.
  std::ofstream(dir / "empty.csv") << "";
  struct Case {
    std::string name;
    std::vector<std::string> change;
    std::vector<std::string> env;
    int status;
    std::string outcome;
    std::string error;  // a part of it
  };
  const std::vector<Case> table = {
      {"login refused",
       {},
       {std::string(kPasswordVariable) + "=wrong"},
       3,
       "login refused",
       "refused the login"},
      {"empty sheet", {"--sheet", "empty.csv"}, with_password(), 4, "no data", ""},
      {"missing sheet",
       {"--sheet", "nope.csv"},
       with_password(),
       2,
       "bad input",
       "no such sheet file: nope.csv"},
      {"password variable not set", {}, {}, 2, "bad input", "is not set"},
  };
  for (const Case& c : table) {
    std::vector<std::string> failing = run_args(router.port());
    for (std::size_t i = 0; i + 1 < c.change.size(); i += 2) {
      *(std::find(failing.begin(), failing.end(), c.change[i]) + 1) = c.change[i + 1];
    }
    failing.insert(failing.end(), {"--report", "run.json"});
    fs::remove(dir / "run.json");
    const Output f = cpe_configure(failing, c.env);
    EXPECT_EQ(f.status, c.status) << c.name << f.err;
    ASSERT_TRUE(fs::exists(dir / "run.json")) << c.name;
    const auto failed = nlohmann::json::parse(read(dir / "run.json"));
    EXPECT_EQ(failed["report_format"], 3) << c.name;
    EXPECT_EQ(failed["exit_status"], c.status) << c.name;
    EXPECT_EQ(failed["outcome"], c.outcome) << c.name;
    EXPECT_THAT(failed["error"].get<std::string>(), HasSubstr(c.error)) << c.name;
    EXPECT_EQ(failed["router_state"], "untouched") << c.name;
    EXPECT_EQ(failed["file"], nullptr) << c.name;
  }

  // A report that could not be written, or would replace a file of the run, is refused before
  // connecting.
  std::ofstream(dir / "pw.txt") << testing::kEmulatorPassword << "\n";
  std::ofstream(dir / "sheet.csv") << read(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
  const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
      {{"--report", "nofolder/run.json"}, "--report: the folder to save in does not exist"},
      {{"--save", "same.json", "--report", "./same.json"},
       "--report: ./same.json is also the --save file; choose another file"},
      {{"--sheet", "sheet.csv", "--report", "sheet.csv"},
       "--report: sheet.csv is also the sheet; choose another file"},
      {{"--password-file", "pw.txt", "--report", "pw.txt"},
       "--report: pw.txt is also the password file; choose another file"},
  };
  for (const auto& [more, said] : refusals) {
    std::vector<std::string> unwritable = CliFolder::run_args(router.port());
    for (std::size_t i = 0; i + 1 < more.size(); i += 2) {
      const auto at = std::find(unwritable.begin(), unwritable.end(), more[i]);
      if (at != unwritable.end()) {
        *(at + 1) = more[i + 1];
      } else {
        unwritable.insert(unwritable.end(), {more[i], more[i + 1]});
      }
    }
    if (std::find(unwritable.begin(), unwritable.end(), "--password-file") == unwritable.end()) {
      unwritable.insert(unwritable.end(), {"--password-env", kPasswordVariable});
    }
    const Output refused = cpe_configure(unwritable, with_password());
    EXPECT_EQ(refused.status, 2) << said;
    EXPECT_THAT(refused.err, HasSubstr("cpe-configure run: " + said));
    EXPECT_THAT(refused.out, Not(HasSubstr("Connecting to"))) << said;
  }
  EXPECT_EQ(read(dir / "pw.txt"), std::string(testing::kEmulatorPassword) + "\n");
}

// --quiet: only the outcome, the problems and what ended the run, line for line.
TEST_F(CommandLine, QuietPrintsOnlyTheOutcomeTheProblemsAndTheEnd) {
  testing::EmulatorProcess ax({"--model", "AX7501"});
  testing::EmulatorProcess ex({"--model", "EX5601-T0"});
  auto clean = run_args(ax.port());
  clean.insert(clean.end(), {"--quiet", "--save", "config.json"});
  auto with_problems = run_args(ex.port());
  with_problems[2] = "V3";
  with_problems[4] = "EX5601-T0";
  with_problems[10] = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v3.csv";
  with_problems.emplace_back("--quiet");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;  // every line of standard output; "*" ends it with any text
  };
  const std::vector<Case> table = {
      {"clean run",
       clean,
       0,
       {"! NTP is currently disabled in this version.", "! ROM-D dump saved to config.json",
        "! The router's dump changed: *", "! Successfully finished with ZyCLI ",
        "!  SSH Connection Closed", "Dump saved to config.json; transcript: *"}},
      {"run with problems",
       with_problems,
       7,
       {"! cfg wan add --Name MGMT *", "! NTP is currently disabled in this version.",
        "! ROM-D dump not saved: no file was chosen", "! The router's dump changed: *",
        "! Finished with ZyCLI, problems: 1 (see above) ", "!  SSH Connection Closed",
        "No dump saved (no --save given); transcript: *"}},
  };
  for (const Case& c : table) {
    const Output o = cpe_configure(c.args, with_password());
    EXPECT_EQ(o.status, c.status) << c.name << o.out << o.err;
    std::vector<std::string> lines;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name << "\n" << o.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& want = c.lines[i];
      if (want.ends_with("*")) {
        EXPECT_THAT(lines[i], ::testing::StartsWith(want.substr(0, want.size() - 1))) << c.name;
      } else {
        EXPECT_EQ(lines[i], want) << c.name << " line " << i + 1;
      }
    }
  }
}

// --sheet -: the CSV sheet piped in, read as a file would be, bounded; the password then comes
// from a variable or a file, never the prompt.
TEST_F(CommandLine, ASheetPipedIntoCheckAndRun) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  const std::string sheet = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv";
  const std::vector<std::string> model = {"--practice", "V4", "--device", "AX7501"};

  std::vector<std::string> check = {"check", "--sheet", "-"};
  check.insert(check.end(), model.begin(), model.end());
  const Output piped = cpe_configure(check, {}, sheet);
  std::vector<std::string> from_file = {"check", "--sheet", sheet};
  from_file.insert(from_file.end(), model.begin(), model.end());
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_THAT(piped.out, HasSubstr("Totals: 33 commands, 0 problems"));
  EXPECT_EQ(piped.out, cpe_configure(from_file).out) << "the same sheet, the same check";

  auto run = run_args(router.port());
  *(std::find(run.begin(), run.end(), "--sheet") + 1) = "-";
  const Output ran = cpe_configure(run, with_password(), sheet);
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_THAT(ran.out, HasSubstr("! Successfully finished with ZyCLI"));
  EXPECT_THAT(read(log), HasSubstr("cfg wan edit --Name ETHWAN"));

  // Refused before anything is sent: a sheet too large to be one, and no way to the password but
  // the standard input the sheet holds.
  const std::string sent = read(log);
  {
    std::ofstream big(dir / "big.csv");
    big << std::string(5 * 1024 * 1024, 'a');
  }
  const Output too_large = cpe_configure(run, with_password(), (dir / "big.csv").string());
  EXPECT_EQ(too_large.status, 2);
  EXPECT_THAT(too_large.err, HasSubstr("cpe-configure run: the sheet on standard input is larger"));
  const Output too_large_check = cpe_configure(check, {}, (dir / "big.csv").string());
  EXPECT_EQ(too_large_check.status, 2);
  EXPECT_THAT(too_large_check.err,
              HasSubstr("cpe-configure check: the sheet on standard input is larger"));
  auto prompted = run;
  prompted.erase(prompted.end() - 2, prompted.end());  // --password-env NAME
  const Output no_prompt = cpe_configure(prompted, with_password(), sheet);
  EXPECT_EQ(no_prompt.status, 2);
  EXPECT_THAT(no_prompt.err,
              HasSubstr("--sheet - reads the sheet from standard input: give the "
                        "password with --password-env NAME or --password-file PATH"));
  EXPECT_THAT(no_prompt.err, Not(HasSubstr("Router password for")));
  EXPECT_EQ(read(log), sent) << "nothing more reached the router";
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

  // Where nothing stood, nothing is said to be as it was.
  fs::remove(dir / "config.json");
  const Output failed_fresh = cpe_configure(refused, {std::string(kPasswordVariable) + "=wrong"});
  EXPECT_EQ(failed_fresh.status, 3);
  EXPECT_THAT(failed_fresh.out,
              HasSubstr("No dump saved (the run did not reach its end; nothing was written); no "
                        "transcript\n"));
  EXPECT_FALSE(fs::exists(dir / "config.json"));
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

// Where `run` takes its password from: an empty one is refused before connecting unless
// --allow-empty-password asks for it; a FIFO and a pipe (<(...)) are read; a folder is refused.
// A password that is read is sent: the emulator refuses it (it is not its own), exit 3.
TEST_F(CommandLine, PasswordSourcesOfRun) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  std::ofstream(dir / "empty.txt") << "";
  std::ofstream(dir / "blank.txt") << "\nnot this\n";
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fed.fifo").c_str(), 0600), 0);
  const std::string refused_login = "refused the login of user root";
  struct Case {
    std::vector<std::string> source;
    std::vector<std::string> env;
    int status;
    std::string said;  // on standard error (2) or standard output
  };
  const std::vector<Case> cases = {
      {{"--password-file", "empty.txt"},
       {},
       2,
       "cpe-configure run: the password in empty.txt is empty (give --allow-empty-password to "
       "log in without one); nothing was sent to the router\n"},
      {{"--password-file", "blank.txt"}, {}, 2, "the password in blank.txt is empty"},
      {{"--password-file", "folder"}, {}, 2, "the password file folder is a folder"},
      {{"--password-file", "empty.txt", "--allow-empty-password"}, {}, 3, refused_login},
      {{"--password-file", "blank.txt", "--allow-empty-password"}, {}, 3, refused_login},
      {{"--password-file", "fed.fifo"}, {}, 3, refused_login},
  };
  for (const Case& c : cases) {
    auto args = CliFolder::run_args(router.port());
    args.insert(args.end(), c.source.begin(), c.source.end());
    std::thread writer;
    if (c.source[1] == "fed.fifo") {
      writer = std::thread([this] { std::ofstream(dir / "fed.fifo") << "not-the-password\n"; });
    }
    const Output o = cpe_configure(args, c.env);
    if (writer.joinable()) writer.join();
    EXPECT_EQ(o.status, c.status) << c.source[1] << o.out << o.err;
    EXPECT_THAT(c.status == 2 ? o.err : o.out, HasSubstr(c.said)) << c.source[1];
    if (c.status == 2) {
      EXPECT_THAT(o.out, Not(HasSubstr("Connecting"))) << c.source[1];
    }
  }
  // A pipe from a program, as a shell's process substitution gives it.
  const std::string command = std::string(CPE_CONFIGURE) + " run --practice V4 --device AX7501 " +
                              "--router 127.0.0.1 --port " + router.port() + " --sheet " +
                              CPE_EXAMPLES_DIR + "/best-practice-v4.csv --password-file " +
                              "<(printf 'not-the-password\\n')";
  const Output piped = cpe_configure_shell(command);
  EXPECT_EQ(piped.status, 3) << piped.out << piped.err;
  EXPECT_THAT(piped.out, HasSubstr(refused_login));
}

// An empty password variable is refused before anything is sent: by `run` for its
// --password-env, by `batch` at the check of the jobs file, with the job's line. With
// --allow-empty-password the login is tried without one (and the router refuses it).
TEST_F(CommandLine, AnEmptyPasswordVariableIsRefusedUnlessAllowedInRunAndBatch) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  std::ofstream(dir / "jobs.csv") << "127.0.0.1," << router.port()
                                  << ",root,CPE_EMPTY_PW,V4,AX7501," << CPE_EXAMPLES_DIR
                                  << "/best-practice-v4.csv,,,\n";
  std::vector<std::string> run = CliFolder::run_args(router.port());
  run.insert(run.end(), {"--password-env", "CPE_EMPTY_PW"});
  struct FrontEnd {
    std::vector<std::string> args;
    std::string refused;  // on standard error, exit status 2
    int allowed_status;
    std::string allowed;  // on standard output
  };
  const std::vector<FrontEnd> front_ends = {
      {run,
       "cpe-configure run: the variable CPE_EMPTY_PW is empty (give --allow-empty-password to log "
       "in without one); nothing was sent to the router\n",
       3, "refused the login of user root"},
      {{"batch", "jobs.csv", "--retries", "0"},
       "cpe-configure batch: jobs file line 1: the variable CPE_EMPTY_PW is empty (give "
       "--allow-empty-password to log in without one); no router was touched\n",
       1,
       "login refused"},
  };
  for (const FrontEnd& f : front_ends) {
    const Output refused = cpe_configure(f.args, {"CPE_EMPTY_PW="});
    EXPECT_EQ(refused.status, 2) << f.args[0] << refused.out << refused.err;
    EXPECT_THAT(refused.err, HasSubstr(f.refused)) << f.args[0];
    EXPECT_THAT(refused.out, Not(HasSubstr("Connecting"))) << f.args[0];
    std::vector<std::string> allowing = f.args;
    allowing.emplace_back("--allow-empty-password");
    const Output allowed = cpe_configure(allowing, {"CPE_EMPTY_PW="});
    EXPECT_EQ(allowed.status, f.allowed_status) << f.args[0] << allowed.out << allowed.err;
    EXPECT_THAT(allowed.out, HasSubstr(f.allowed)) << f.args[0];
  }
}

// A settings file whose number lies outside its option's range, or whose parking-space URL would
// carry more than a URL into a command, is refused before connecting, naming the key; `run`,
// `batch` and `preview` alike.
TEST_F(CommandLine, SettingsOutsideTheirRangesAreRefusedBeforeConnecting) {
  const SilentPort silent;  // never reached
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"answer_timeout_s": 9.3e9})",
       "setting \"answer_timeout_s\" must be a number of seconds from 0 (no limit) to 86400, not "
       "9300000000.0"},
      {R"({"connect_timeout_s": 86401})", "setting \"connect_timeout_s\" must be a number of"},
      {R"({"pace_scale": 1e308})",
       "setting \"pace_scale\" must be a number from 0 (no pauses) to 100 (1: the router's "
       "pacing), not 1e+308"},
      {R"({"parking_space_acs_url": "https://a.example/cwmp --CheckCert 0"})",
       "setting \"parking_space_acs_url\" is refused: it holds a blank; it must be an http:// or "
       "https:// URL"},
  };
  std::ofstream(dir / "jobs.csv") << "127.0.0.1," << silent.port()
                                  << ",root,CPE_CLI_ROUTER_PW,V4,AX7501," << CPE_EXAMPLES_DIR
                                  << "/best-practice-v4.csv,,,\n";
  for (const auto& [text, said] : cases) {
    std::ofstream(dir / "adir" / "ranges.json") << text;
    auto run = run_args(silent.port());
    run.insert(run.end(), {"--settings", "adir/ranges.json"});
    const Output o = cpe_configure(run, with_password());
    EXPECT_EQ(o.status, 2) << text << o.out << o.err;
    EXPECT_THAT(o.err, HasSubstr("adir/ranges.json: " + said)) << text;
    EXPECT_THAT(o.out, Not(HasSubstr("Connecting"))) << text;
    const Output batch =
        cpe_configure({"batch", "jobs.csv", "--settings", "adir/ranges.json"}, with_password());
    EXPECT_EQ(batch.status, 2) << text << batch.out << batch.err;
    EXPECT_THAT(batch.err, HasSubstr(said)) << text;
  }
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
  pid_t pid() const { return pid_; }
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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

// How often `secret` stands in the readable memory of process `pid` (its maps read through
// /proc, which takes root for a process that made itself non-dumpable).
int occurrences_in_memory(pid_t pid, const std::string& secret) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (mem < 0) return -1;
  int found = 0;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms.empty() || perms[0] != 'r' || line.find("[vvar") != std::string::npos ||
        line.find("[vsyscall]") != std::string::npos) {
      continue;
    }
    const auto dash = range.find('-');
    const unsigned long long from = std::stoull(range.substr(0, dash), nullptr, 16);
    const unsigned long long to = std::stoull(range.substr(dash + 1), nullptr, 16);
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    const ssize_t n = ::pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(from));
    if (n <= 0) continue;
    bytes.resize(static_cast<std::size_t>(n));
    for (auto at = bytes.find(secret); at != std::string::npos; at = bytes.find(secret, at + 1)) {
      ++found;
    }
  }
  ::close(mem);
  return found;
}

// Once the login is over the process holds no copy of the password: not the environment entry
// it came from, not the connection's, not the run's.
TEST_F(CommandLine, NoCopyOfThePasswordIsLeftInMemoryAfterTheLogin) {
  if (::geteuid() != 0) GTEST_SKIP() << "reading another process's memory takes root";
  if (kSanitizedBuild) {
    GTEST_SKIP() << "a sanitizer's reserved address ranges are terabytes: too large to scan";
  }
  std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "answer_timeout_s": 60})";
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router(
      {"--model", "AX7501", "--hang-on", "cfg lan edit", "--log", log.string()});
  Started run(dir, run_args(router.port()), with_password());
  ASSERT_TRUE(logged(log, "cfg lan edit")) << run.out() << run.err();
  const int found = occurrences_in_memory(run.pid(), testing::kEmulatorPassword);
  ASSERT_GE(found, 0) << "the run's memory could not be read";
  EXPECT_EQ(found, 0) << "copies of the password in the run's memory after the login";
  run.signal(SIGINT);
  EXPECT_EQ(run.wait(std::chrono::seconds(30)), 6);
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

TEST_F(CommandLine, QuietBatchPrintsALinePerJobAsItEndsAndTheSummary) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  std::ofstream(dir / "jobs.csv") << kJobsHeading << job_line(router.port(), "CPE_PW", "")
                                  << job_line("1", "CPE_PW", "");
  const std::vector<std::string> env = {std::string("CPE_PW=") + testing::kEmulatorPassword};
  const Output o = cpe_configure(
      {"batch", "jobs.csv", "--quiet", "--retries", "0", "--failed-jobs", "failed.csv"}, env);
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  std::vector<std::string> lines;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u) << o.out;
  EXPECT_EQ(lines[0], "line 2: 127.0.0.1:" + router.port() + " completed; router configured");
  EXPECT_THAT(lines[1], ::testing::StartsWith("line 3: 127.0.0.1:1 connect failed: "));
  EXPECT_EQ(lines[2], "");
  EXPECT_THAT(lines[3], ::testing::StartsWith("line  "));
  EXPECT_THAT(o.out, Not(HasSubstr(" started\n")));
  EXPECT_THAT(o.out, HasSubstr("1 of 2 runs completed\n"));
  EXPECT_EQ(lines.back(), "Jobs that did not complete: failed.csv");

  // When every job completed the list holds none, and is not named.
  std::ofstream(dir / "jobs.csv") << kJobsHeading << job_line(router.port(), "CPE_PW", "");
  const Output all = cpe_configure({"batch", "jobs.csv", "--failed-jobs", "failed.csv"}, env);
  EXPECT_EQ(all.status, 0) << all.out << all.err;
  EXPECT_THAT(all.out, Not(HasSubstr("did not complete")));
  EXPECT_THAT(all.out, ::testing::EndsWith("Report: batch-report.json\n"));
  EXPECT_EQ(read_lines(dir / "failed.csv").size(), 1u) << "the heading alone";
}

TEST_F(CommandLine, BatchTriesALostConnectionAgainAndListsTheJobsThatDidNotComplete) {
  const fs::path drops_log = dir / "drops.log";
  const fs::path refuses_log = dir / "refuses.log";
  // The first router drops its first connection at the sixth request; the second has another
  // password than the jobs file gives.
  testing::EmulatorProcess drops({"--model", "AX7501", "--drop-after", "5", "--drop-connections",
                                  "1", "--log", drops_log.string()});
  const fs::path logins_log = dir / "logins.log";
  testing::EmulatorProcess refuses(
      {"--model", "AX7501", "--log", refuses_log.string(), "--login-log", logins_log.string()},
      "another-password");
  std::ofstream(dir / "jobs.csv") << kJobsHeading << job_line(drops.port(), "CPE_PW_A", "a.json")
                                  << job_line(refuses.port(), "CPE_PW_B", "b.json");
  const std::vector<std::string> env = {std::string("CPE_PW_A=") + testing::kEmulatorPassword,
                                        std::string("CPE_PW_B=") + testing::kEmulatorPassword};
  const Output o =
      cpe_configure({"batch", "jobs.csv", "--parallel", "2", "--failed-jobs", "failed.csv"}, env);
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_THAT(o.out, HasSubstr("line 2: 127.0.0.1:" + drops.port() +
                               " failed: the connection to the router was lost"));
  EXPECT_THAT(o.out, HasSubstr("; attempt 2 of 3 in "));
  EXPECT_THAT(o.out, HasSubstr("line 3: 127.0.0.1:" + refuses.port() +
                               " login refused: the router refused the login of user root (wrong "
                               "user or password).; router untouched"));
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
  // A refused login is not tried again: a router may lock the account after a few.
  EXPECT_EQ(refused["outcome"], "login refused");
  EXPECT_EQ(refused["exit_status"], 3);
  EXPECT_EQ(refused["attempts"], 1);
  EXPECT_EQ(read_lines(logins_log), std::vector<std::string>{"root refused"});
  EXPECT_EQ(report["totals"]["attempts"], 3);
  EXPECT_EQ(report["totals"]["completed"], 1);
  // Each attempt is a whole run from the start, with a transcript of its own.
  const auto received = read_lines(drops_log);
  EXPECT_EQ(std::count(received.begin(), received.end(), "sys atcd"), 2);
  EXPECT_EQ(received[0], "zycli cfgdump romd") << "the first attempt read the dump before clearing";
  EXPECT_EQ(received[6], "sys atcd")
      << "the repeat began after the sixth request, without reading the dump again";
  EXPECT_EQ(std::count(received.begin(), received.end(), "zycli cfgdump romd"), 2);
  EXPECT_EQ(received.back(), "zycli cfgdump romd");
  // The repeat's report names the dump the first attempt kept, under the job's one RUN-ID.
  ASSERT_EQ(before_dumps().size(), 1u);
  EXPECT_EQ(dropped["before_dump"], "transcripts/" + before_dumps()[0].filename().string());
  EXPECT_EQ(before_dumps()[0].filename().string(),
            dropped["run_id"].get<std::string>() + ".before.romd.json");
  EXPECT_THAT(read(before_dumps()[0]), HasSubstr("\"SSID\":\"\""));
  EXPECT_EQ(read(refuses_log), "");
  EXPECT_EQ(transcripts().size(), 3u);
  EXPECT_TRUE(fs::exists(dir / "a.json"));
  EXPECT_FALSE(fs::exists(dir / "b.json"));

  // The failed jobs, ready to run again: here once the right password is given.
  const auto failed = parse_jobs(read(dir / "failed.csv"));
  ASSERT_EQ(failed.size(), 1u) << read(dir / "failed.csv");
  EXPECT_EQ(failed[0].inputs.router_port, refuses.port());
  EXPECT_EQ(failed[0].save_path, "b.json");
  const Output again = cpe_configure({"batch", "failed.csv", "--report", "again.json"},
                                     {"CPE_PW_B=another-password"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_TRUE(fs::exists(dir / "b.json"));
}

TEST_F(CommandLine, BatchRefusesJobsInEachOthersWayWhenTheFileIsChecked) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  testing::EmulatorProcess other({"--model", "AX7501", "--log", log.string()});
  const std::vector<std::string> env = {std::string("CPE_PW=") + testing::kEmulatorPassword,
                                        "SECRET_API_TOKEN=api-token-value"};
  struct Case {
    std::string jobs;
    std::vector<std::string> more;
    std::string said;
  };
  const std::vector<Case> table = {
      {job_line(router.port(), "CPE_PW", "a.json") + job_line(router.port(), "CPE_PW", "b.json"),
       {},
       "jobs file line 2, column 1 (router address): the same router and port as line 1"},
      {job_line(router.port(), "CPE_PW", "a.json") + job_line(other.port(), "CPE_PW", "./a.json"),
       {},
       "jobs file line 2, column 9 (save path): ./a.json is also the save path of jobs file line "
       "1; choose another file"},
      {job_line(router.port(), "CPE_PW", "nofolder/a.json"),
       {},
       "jobs file line 1, column 9 (save path): the folder to save in does not exist"},
      {job_line("ssh", "CPE_PW", ""), {}, "jobs file line 1, column 2 (port): the port must be"},
      {job_line(router.port(), "CPE_PW", "a.json"),
       {"--report", "a.json"},
       "--report: a.json is also the save path of jobs file line 1; choose another file"},
      {job_line(router.port(), "CPE_PW", ""),
       {"--failed-jobs", "adir/"},
       "--failed-jobs: the save path names a folder"},
      {job_line(router.port(), "CPE_PW", ""),
       {"--failed-jobs", "./jobs.csv"},
       "--failed-jobs: ./jobs.csv is also the jobs file; choose another file"},
      {job_line(router.port(), "CPE_PW_UNSET", ""),
       {},
       "jobs file line 1: the password variable CPE_PW_UNSET is not set"},
      {job_line(router.port(), "SECRET_API_TOKEN", ""),
       {},
       "jobs file line 1, column 4 (password variable): SECRET_API_TOKEN may not hold a router "
       "password"},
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
    // The report, unless it is the file refused, says the batch was refused.
    const bool report_refused = c.said.starts_with("--report");
    ASSERT_EQ(fs::exists(dir / "batch-report.json"), !report_refused) << c.said;
    if (!report_refused) {
      EXPECT_EQ(nlohmann::json::parse(read(dir / "batch-report.json"))["outcome"], "bad input")
          << c.said;
      fs::remove(dir / "batch-report.json");
    }
  }
  // What is no regular file is refused at once.
  for (const std::string jobs : {"/dev/zero", "fifo.csv"}) {
    if (jobs == "fifo.csv") {
      ASSERT_EQ(::mkfifo((dir / jobs).c_str(), 0600), 0);
    }
    const Output o = cpe_configure({"batch", jobs}, env);
    EXPECT_EQ(o.status, 2) << jobs;
    EXPECT_THAT(o.err, HasSubstr("cannot read " + jobs + ": it is not a regular file"));
  }
}

// The whole jobs file is checked in one pass: every bad cell is named, so one round of mending
// puts all of them right; past 50 the rest are counted.
TEST_F(CommandLine, BatchNamesEveryProblemOfTheJobsFileAtOnce) {
  const std::string sheet = std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv";
  std::ofstream(dir / "jobs.csv") << kJobsHeading << "10.0.0.1,22,root,CPE_PW,V5,AX7501," << sheet
                                  << ",,,\n"
                                  << "10.0.0.2,ssh,root,CPE_PW,V4,AX7501," << sheet << ",,,\n"
                                  << "10.0.0.3,22,root,CPE_PW,V4,AX7501,-,,,maybe\n";
  const std::vector<std::string> env = {"CPE_PW=x"};
  const Output o = cpe_configure({"batch", "jobs.csv"}, env);
  EXPECT_EQ(o.status, 2) << o.out << o.err;
  for (const char* said :
       {"cpe-configure batch: jobs file line 2, column 5 (practice): \"V5\" is not V4 or V3\n",
        "cpe-configure batch: jobs file line 3, column 2 (port): the port must be",
        "cpe-configure batch: jobs file line 4, column 10 (privileges): \"maybe\" is neither",
        "cpe-configure batch: jobs file line 4, column 7 (sheet): \"-\" (standard input) cannot "
        "serve a job",
        "cpe-configure batch: 4 problems; no router was touched\n"}) {
    EXPECT_THAT(o.err, HasSubstr(said));
  }
  EXPECT_EQ(o.out, "");

  std::ofstream many(dir / "jobs.csv");
  for (int i = 1; i <= 60; ++i)
    many << "10.0.0." << i << ",22,root,CPE_PW,V5,AX7501," << sheet << ",,,\n";
  many.close();
  const Output capped = cpe_configure({"batch", "jobs.csv"}, env);
  EXPECT_EQ(capped.status, 2);
  EXPECT_THAT(capped.err, HasSubstr("jobs file line 50, column 5 (practice)"));
  EXPECT_THAT(capped.err, Not(HasSubstr("jobs file line 51,")));
  EXPECT_THAT(capped.err, HasSubstr("cpe-configure batch: and 10 more\n"));
  EXPECT_THAT(capped.err, HasSubstr("60 problems; no router was touched"));
  // The report holds the problems named, as a bad input.
  const auto capped_report = nlohmann::json::parse(read(dir / "batch-report.json"));
  EXPECT_EQ(capped_report["outcome"], "bad input");
  EXPECT_EQ(capped_report["exit_status"], 2);
  EXPECT_EQ(capped_report["problem_list"].size(), 50u);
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
  std::ofstream(dir / "jobs.csv") << job_line(hangs.port(), "CPE_PW", "")
                                  << job_line(second.port(), "CPE_PW", "")
                                  << job_line(third.port(), "CPE_PW", "");
  Started batch(dir, {"batch", "jobs.csv", "--failed-jobs", "failed.csv"},
                {std::string("CPE_PW=") + testing::kEmulatorPassword});
  ASSERT_TRUE(logged(hangs_log, "cfg lan edit")) << batch.out() << batch.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto asked = Clock::now();
  batch.signal(SIGINT);
  const int status = batch.wait(std::chrono::seconds(30));
  const auto took = Clock::now() - asked;
  EXPECT_EQ(status, 6) << batch.out() << batch.err();
  // The stop itself takes at most a second; then the report and the failed-jobs file are each
  // synced to disk, which a disk still writing back a fresh build may hold up for a while. A
  // stop that waited for the answer would take the whole answer time-out (60 s).
  constexpr auto kTwoSyncedFiles = std::chrono::seconds(2);
  EXPECT_LT(took, testing::with_load_margin(std::chrono::seconds(1)) + kTwoSyncedFiles)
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
  std::ofstream(dir / "jobs.csv") << job_line(router.port(), "CPE_PW", "");
  testing::OnATerminal terminal(dir, {"batch", "jobs.csv"},
                                {std::string("CPE_PW=") + testing::kEmulatorPassword});
  const int status = terminal.wait_for_end(std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << terminal.output();
  EXPECT_EQ(WEXITSTATUS(status), 0) << terminal.output();
  const std::string& out = terminal.output();
  EXPECT_THAT(out, HasSubstr("\r\x1b[Kline 1: 127.0.0.1:" + router.port() +
                             " started\r\n"
                             "done 0 / failed 0 / running 1 / waiting 0"));
  EXPECT_THAT(out, HasSubstr("\r\x1b[Kline 1: 127.0.0.1:" + router.port() +
                             " completed; router configured\r\n"
                             "done 1 / failed 0 / running 0 / waiting 0"));
  EXPECT_THAT(out, HasSubstr("1 of 1 runs completed"));
}

}  // namespace
}  // namespace cpe
