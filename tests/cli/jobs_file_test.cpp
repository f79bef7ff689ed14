#include "cli/jobs_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/problem_list.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;

TEST(ParseJobs, ReadsEveryColumnWithDefaults) {
  const auto jobs = parse_jobs(
      "router,port,user,password variable,practice,device,sheet,page,save,privileges\n"
      "# the shop's test bench\n"
      "192.168.1.1,2222,admin,CPE_PW_A,V4,AX7501,1AbCdEf,cpe-config,out/a.json,yes\n"
      "\n"
      "192.168.1.2,,,CPE_PW_B,Best Practice V3,Zyxel WX 5600,sheet.csv,,,\n");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].line, 3);
  EXPECT_EQ(jobs[0].inputs.router_port, "2222");
  EXPECT_EQ(jobs[0].inputs.router_user, "admin");
  EXPECT_EQ(jobs[0].inputs.target.practice, Practice::v4);
  EXPECT_EQ(jobs[0].inputs.target.device->name, "Zyxel AX 7501");
  EXPECT_EQ(jobs[0].save_path, "out/a.json");
  EXPECT_TRUE(jobs[0].privileges);
  EXPECT_EQ(jobs[1].line, 5);
  EXPECT_EQ(jobs[1].inputs.router_port, "22");
  EXPECT_EQ(jobs[1].inputs.router_user, "root");
  EXPECT_EQ(jobs[1].inputs.sheet_page, "cpe-config");
  EXPECT_EQ(jobs[1].inputs.target.practice, Practice::v3);
  EXPECT_EQ(jobs[1].inputs.target.device->name, "Zyxel WX 5600");
  EXPECT_FALSE(jobs[1].privileges);
  EXPECT_EQ(jobs[1].inputs.router_password, "") << "passwords are resolved separately";
  EXPECT_EQ(jobs[1].host_key, "");
}

// Only the first line can be the heading, and only with the heading's own words: a router named
// `router` on any later line, or one whose name begins with "router", is a job.
struct HeadingCase {
  std::string csv;
  std::vector<std::string> routers;  // the jobs' router addresses, in order
};

std::vector<HeadingCase> heading_cases() {
  const std::string job = ",22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n";
  return {
      {"Router Address,port\n10.0.0.1" + job, {"10.0.0.1"}},
      {"router,port\n10.0.0.1" + job, {"10.0.0.1"}},
      {"router" + job + "router" + job, {"router"}},
      {"router address,port\nrouter" + job, {"router"}},
      {"10.0.0.1" + job + "router" + job, {"10.0.0.1", "router"}},
      {"10.0.0.1" + job + "Router" + job, {"10.0.0.1", "Router"}},
      {"router1.shop.example" + job, {"router1.shop.example"}},
  };
}

std::vector<std::string> routers_of(const std::vector<BatchJob>& jobs) {
  std::vector<std::string> routers;
  for (const BatchJob& job : jobs) routers.push_back(job.inputs.router_address);
  return routers;
}

TEST(ParseJobs, OnlyTheFirstLineCanBeTheHeading) {
  for (const HeadingCase& c : heading_cases()) {
    EXPECT_EQ(routers_of(parse_jobs(c.csv)), c.routers) << c.csv;
  }
}

TEST(ParseJobs, TheEleventhColumnPinsTheHostKey) {
  const auto jobs = parse_jobs(
      "192.168.1.1,22,root,CPE_PW,V4,AX7501,s,,,,SHA256:"
      "uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s\n");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].host_key, "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
}

TEST(ParseJobs, BadLinesNameTheLineAndColumn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"10.0.0.1,22,root,CPE_PW,V5,AX7501,s,,,\n", "line 1, column 5 (practice)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX9999,s,,,\n", "line 1, column 6 (device)"},
      {"10.0.0.1,22,root,,V4,AX7501,s,,,\n", "line 1, column 4 (password variable)"},
      {"ok,22,root,CPE_PW,V4,AX7501,s,,,\n,22,root,CPE_PW,V4,AX7501,s,,,\n", "line 2, column 1"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,,,,\n", "column 7 (sheet)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,maybe\n", "column 10 (privileges)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,,extra\n", "column 11 (host key)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,,SHA256:short\n", "column 11 (host key)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,,,extra\n", "more than 11 fields"},
      {"10.0.0.1,\"22\n", "jobs file:"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_jobs(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message)) << text;
    }
  }
}

// The password column may name only the configurator's own variables: a jobs file from someone
// else cannot have the technician's other secrets sent to a router of its choosing.
TEST(ParseJobs, ThePasswordColumnNamesOnlyCpeOrRouterVariables) {
  for (const char* name : {"CPE_PW", "ROUTER_PW", "CPE_", "ROUTER_shop_1"}) {
    EXPECT_NO_THROW(parse_jobs(std::string("10.0.0.1,22,root,") + name + ",V4,AX7501,s,,,\n"))
        << name;
  }
  struct Case {
    std::string column;
    std::string said;
  };
  const std::vector<Case> table = {
      {"SECRET_API_TOKEN",
       "line 1, column 4 (password variable): SECRET_API_TOKEN may not hold a router password: "
       "only variables whose names begin with CPE_ or ROUTER_ are read (for example "
       "CPE_SECRET_API_TOKEN)"},
      {"HOME", "(for example CPE_HOME)"},
      {"cpe_pw", "(for example CPE_<name>)"},  // the prefix as written, not in any case
      {"Router_PW", "(for example CPE_<name>)"},
      {"hunter2!", "the variable given may not hold a router password"},
  };
  for (const auto& [column, said] : table) {
    try {
      parse_jobs("10.0.0.1,22,root," + column + ",V4,AX7501,s,,,\n");
      ADD_FAILURE() << "accepted " << column;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(said)) << column;
      if (column != "SECRET_API_TOKEN" && column != "HOME") {
        EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(column))) << "it may be the password";
      }
    }
  }
}

// Only a regular file of bounded size is read: a FIFO would hold the batch for ever, /dev/zero
// would fill the memory.
TEST(ReadJobsFile, ARegularFileOfBoundedSizeOnly) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cpe_jobs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "jobs.csv") << "10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n";
  EXPECT_EQ(read_jobs_file((dir / "jobs.csv").string()),
            "10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::resize_file(dir / "jobs.csv", kMaxJobsFileBytes + 1);  // sparse, no time
  const std::vector<std::pair<std::string, std::string>> table = {
      {(dir / "fifo").string(), "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {dir.string(), "it is a folder"},
      {(dir / "missing.csv").string(), "No such file"},
      {(dir / "jobs.csv").string(), "it is larger than 16777216 bytes"},
  };
  for (const auto& [path, said] : table) {
    try {
      read_jobs_file(path);
      ADD_FAILURE() << "read " << path;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr("the jobs file: cannot read " + path + ": " + said));
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(ParseJobs, EveryBadCellOfEveryLineIsNamed) {
  ProblemList problems(kJobsFileProblemsShown);
  const auto jobs = checked_jobs(
      "10.0.0.1,22,root,,V5,AX7501,s,,,\n"
      "10.0.0.2,22,root,CPE_PW,V4,AX9,s,,,maybe\n"
      "10.0.0.3,22,root,CPE_PW,V4,AX7501,s,,,\n"
      "10.0.0.1,22,root,CPE_PW,V4,AX7501,s,,,\n",
      problems, {});
  // In the order of the lines; a line's check against the others is made for a bad line too.
  EXPECT_THAT(problems.shown(),
              ::testing::ElementsAre(HasSubstr("line 1, column 4 (password variable)"),
                                     HasSubstr("line 1, column 5 (practice)"),
                                     HasSubstr("line 2, column 6 (device)"),
                                     HasSubstr("line 2, column 10 (privileges)"),
                                     HasSubstr("line 4, column 1 (router address): the same router "
                                               "and port as line 1")));
  EXPECT_TRUE(jobs.empty()) << "a refused file's jobs are not kept";
  try {
    parse_jobs("10.0.0.1,22,root,,V5,AX7501,s,,,\n");
    ADD_FAILURE() << "accepted";
  } catch (const JobsFileError& e) {
    EXPECT_EQ(e.problems().size(), 2u);
  }
}

TEST(ResolvePasswords, TakesEachJobsVariableAndStopsAtAMissingOne) {
  auto jobs = parse_jobs(
      "a,22,root,CPE_BATCH_PW1,V4,AX7501,s,,,\nb,22,root,CPE_BATCH_PW2,V4,AX7501,s,,,\n");
  ::setenv("CPE_BATCH_PW1", "one", 1);
  ::unsetenv("CPE_BATCH_PW2");
  try {
    resolve_passwords(jobs);
    ADD_FAILURE() << "a missing variable was accepted";
  } catch (const JobsFileError& e) {
    EXPECT_THAT(e.what(), HasSubstr("line 2: the password variable CPE_BATCH_PW2 is not set"));
  }
  EXPECT_STREQ(std::getenv("CPE_BATCH_PW1"), "one") << "a failed resolve removes nothing";
  ::setenv("CPE_BATCH_PW2", "two", 1);
  resolve_passwords(jobs);
  EXPECT_EQ(jobs[0].inputs.router_password, "one");
  EXPECT_EQ(jobs[1].inputs.router_password, "two");
  EXPECT_EQ(std::getenv("CPE_BATCH_PW1"), nullptr) << "a program started later would see it";
  EXPECT_EQ(std::getenv("CPE_BATCH_PW2"), nullptr) << "a program started later would see it";
}

namespace fs = std::filesystem;

// A folder with a sheet file, made the working folder for the test.
class CheckJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "out");
    std::ofstream(root_ / "sheet.csv") << "a,b,c,d,value\n";
    // A page whose records do not end within 64 MiB (sparse: no time to write it).
    std::ofstream(root_ / "endless.csv") << "a\n\"a cell";
    fs::resize_file(root_ / "endless.csv", std::uintmax_t{80} << 20);
  }
  testing::WorkingFolder folder_;
  const fs::path root_ = folder_.path();
};

TEST_F(CheckJobs, RefusesWhatWouldFailLateAndJobsInEachOthersWay) {
  const std::string ok = "10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,out/a.json,\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {ok + "10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,out/b.json,\n",
       "jobs file line 2, column 1 (router address): the same router and port as line 1 "
       "(10.0.0.1 port 22): two jobs would configure one router at the same time"},
      // The same router written otherwise: a port of its own digits, a name in capitals, the
      // default port.
      {ok + "10.0.0.1,022,root,CPE_PW,V4,AX7501,sheet.csv,,,\n",
       "line 2, column 1 (router address)"},
      {"Router.Example,,root,CPE_PW,V4,AX7501,sheet.csv,,,\nrouter.example,22,root,CPE_PW,V4,"
       "AX7501,"
       "sheet.csv,,,\n",
       "line 2, column 1 (router address): the same router and port as line 1"},
      {ok + "10.0.0.2,22,root,CPE_PW,V4,AX7501,sheet.csv,,./out/../out/a.json,\n",
       "jobs file line 2, column 9 (save path): ./out/../out/a.json is also the save path of "
       "jobs file line 1; choose another file"},
      {"10.0.0.1,0,root,CPE_PW,V4,AX7501,sheet.csv,,,\n",
       "line 1, column 2 (port): the port must be a whole number from 1 to 65535: \"0\""},
      {"10.0.0.1,ssh,root,CPE_PW,V4,AX7501,sheet.csv,,,\n", "line 1, column 2 (port)"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,nope.csv,,,\n",
       "line 1, column 7 (sheet): no such sheet file: nope.csv"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,endless.csv,,,\n",
       "line 1, column 7 (sheet): the sheet file endless.csv is refused: "},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,missing/a.json,\n",
       "line 1, column 9 (save path): the folder to save in does not exist: missing"},
      {"10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,out/,\n",
       "line 1, column 9 (save path): the save path names a folder, not a file: out/"},
  };
  for (const auto& [text, message] : cases) {
    try {
      check_jobs(parse_jobs(text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message)) << text;
    }
  }
  // Other routers, other ports, no save path twice, Google documents: fine.
  EXPECT_NO_THROW(check_jobs(parse_jobs(ok + "10.0.0.1,2222,root,CPE_PW,V4,AX7501,1AbC,,,\n"
                                             "10.0.0.2,22,root,CPE_PW,V4,AX7501,1AbC,,,\n"
                                             "10.0.0.3,22,root,CPE_PW,V4,AX7501,1AbC,,,\n")));
}

// One router written in several ways is one router: numbers as the system reads them, names by
// the lookup (here the test's own). A name the lookup cannot find is a problem of its line: its
// job could not connect.
// The names looked up are the jobs' own: a `router` host after the first line is looked up and
// checked like any other, not skipped without a word.
TEST_F(CheckJobs, ALaterRouterNamedRouterIsLookedUpAndRun) {
  for (const HeadingCase& c : heading_cases()) {
    std::vector<std::string> looked_up;
    JobsFileChecks checks;
    int next = 0;
    checks.lookup = [&](const std::string& name, double) {
      looked_up.push_back(name);
      return std::vector<std::string>{"10.0.0." + std::to_string(100 + next++)};
    };
    ProblemList problems(10);
    const std::vector<BatchJob> jobs = checked_jobs(c.csv, problems, checks);
    EXPECT_TRUE(problems.empty()) << c.csv << (problems.empty() ? "" : problems.shown().front());
    EXPECT_EQ(routers_of(jobs), c.routers) << c.csv;
    std::vector<std::string> names;
    for (const std::string& router : c.routers) {
      std::string name = router;
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      if (router != "10.0.0.1") names.push_back(name);
    }
    std::sort(looked_up.begin(), looked_up.end());
    EXPECT_EQ(looked_up, names) << c.csv;
  }
}

TEST_F(CheckJobs, AliasesOfOneRouterAreOneRouter) {
  const AddressLookup lookup = [](const std::string& name, double) {
    if (name == "cpe.test") return std::vector<std::string>{"::1", "10.0.0.1"};
    return std::vector<std::string>{};
  };
  const std::string first = "10.0.0.1,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n";
  for (const std::string alias : {"10.1", "10.0.0.01", "::ffff:10.0.0.1", "cpe.test"}) {
    try {
      check_jobs(parse_jobs(first + alias + ",22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"), lookup);
      ADD_FAILURE() << "accepted " << alias;
    } catch (const JobsFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr("jobs file line 2, column 1 (router address): the same "
                                      "router and port as line 1 (" +
                                      alias + " port 22, which is 10.0.0.1)"));
    }
  }
  EXPECT_NO_THROW(check_jobs(parse_jobs(first + "10.1,2222,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"
                                                "::1,2222,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"),
                             lookup));
  try {
    check_jobs(parse_jobs(first + "unknown.test,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"), lookup);
    ADD_FAILURE() << "a name the lookup does not know was taken";
  } catch (const JobsFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "jobs file line 2, column 1 (router address): cannot find the router unknown.test: "
              "the name is not known to the name service");
  }
  // ::1 on port 22 meets cpe.test's second address.
  EXPECT_THROW(check_jobs(parse_jobs("cpe.test,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"
                                     "::1,22,root,CPE_PW,V4,AX7501,sheet.csv,,,\n"),
                          lookup),
               JobsFileError);
}

}  // namespace
}  // namespace cpe
