// Every output path of `run` and `batch` against what stands there (a file the run reads, a link,
// a FIFO with and without a reader, a folder): refused with exit 2 before anything reaches the
// router (zyxel-emulator's log stays empty), or written where the path leads; every file of the
// folder keeps its old content unless it was the one meant.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/emulator_process.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

std::string read(const fs::path& p) { return testing::read_whole_file(p); }

// Reads a FIFO from before the tool opens it until after it has ended, so the writer never
// waits on a full pipe.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& fifo) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
    thread_ = std::thread([this] {
      while (!drain() || !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  }
  ~FifoReader() {
    if (thread_.joinable()) finish();
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // All that came, once the writer has ended.
  std::string finish() {
    stop_ = true;
    thread_.join();
    drain();
    ::close(fd_);
    return text_;
  }

 private:
  // Reads what is there; true when nothing more was waiting.
  bool drain() {
    char piece[65536];
    const ssize_t n = ::read(fd_, piece, sizeof piece);
    if (n > 0) text_.append(piece, static_cast<std::size_t>(n));
    return n <= 0;
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::string text_;
  std::thread thread_;
};

// The files of the folder before each case, with what they hold.
const std::map<std::string, std::string>& old_files() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> f;
    f["sheet.csv"] = read(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
    f["sheet2.csv"] = f["sheet.csv"];
    f["pw.txt"] = std::string(testing::kEmulatorPassword) + "\n";
    f["settings.json"] = R"({"pace_scale": 0, "answer_timeout_s": 10})";
    f["targets/dump.json"] = "the link's target\n";
    return f;
  }();
  return files;
}

class OutputGuard : public testing::CliFolder {
 protected:
  OutputGuard() : CliFolder("cpe_guard_") {}
  void SetUp() override {
    CliFolder::SetUp();
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    for (const char* folder : {"targets", "links", "adir"}) fs::create_directory(dir / folder);
    for (const auto& [name, content] : old_files()) std::ofstream(dir / name) << content;
    ASSERT_EQ(::chmod((dir / "pw.txt").c_str(), 0600), 0);
    fs::create_directory(dir / "open");
    ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
    link("../targets/dump.json", "links/out.json");
    link("../pw.txt", "links/pw.txt");
    link("../targets/dump.json", "open/out.json");
    link("../targets/dump.json", "links/theirs.json");
    // The tests run as root: the link is given to a user who owns nothing here.
    ASSERT_EQ(::lchown((dir / "links/theirs.json").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  }

  void link(const std::string& target, const std::string& name) const {
    ASSERT_EQ(::symlink(target.c_str(), (dir / name).c_str()), 0);
  }

  testing::RunResult cpe_configure(std::vector<std::string> args) {
    std::vector<std::string> argv = {"env", "-C", dir.string(), CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path err = dir / "stderr.txt";
    testing::RunResult result =
        testing::run_program(argv, {std::string("CPE_PW=") + testing::kEmulatorPassword},
                             std::chrono::seconds(60), err.string());
    err_ = read(err);
    fs::remove(err);
    return result;
  }

  // Every file holds what it held, but `written` (a name of old_files()).
  void expect_old_content(const std::string& what, const std::string& written = "") const {
    for (const auto& [name, content] : old_files()) {
      if (name == written) continue;
      EXPECT_EQ(read(dir / name), content) << what << ": " << name;
    }
    EXPECT_EQ(fs::status(dir / "pw.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << what;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "links/out.json"))) << what;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe"))) << what;
  }

  std::string err_;
};

struct Refusal {
  std::vector<std::string> options;
  std::string said;  // after "cpe-configure run: "
};

TEST_F(OutputGuard, RunRefusesAnOutputPathThatWouldDestroyAFileBeforeConnecting) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  const std::string fifo =
      " is a FIFO that no program reads; start its reader first, or choose "
      "another file";
  const std::vector<Refusal> table = {
      {{"--save", "sheet.csv"}, "sheet.csv is also the sheet; choose another file"},
      {{"--save", "./adir/../sheet.csv"},
       "./adir/../sheet.csv is also the sheet; choose another file"},
      {{"--save", "pw.txt"}, "pw.txt is also the password file; choose another file"},
      {{"--save", "links/pw.txt"}, "links/pw.txt is also the password file; choose another file"},
      {{"--save", "settings.json"}, "settings.json is also the settings file; choose another file"},
      {{"--report", "sheet.csv"}, "--report: sheet.csv is also the sheet; choose another file"},
      {{"--report", "pw.txt"}, "--report: pw.txt is also the password file; choose another file"},
      {{"--save", "out.json", "--report", "./out.json"},
       "--report: ./out.json is also the --save file; choose another file"},
      {{"--save", "open/out.json"}, "open/out.json is a link the tool will not follow"},
      {{"--save", "links/theirs.json"}, "links/theirs.json is a link the tool will not follow"},
      {{"--report", "open/out.json"}, "--report: open/out.json is a link the tool will not follow"},
      {{"--save", "pipe"}, "pipe" + fifo},
      {{"--report", "pipe"}, "--report: pipe" + fifo},
      {{"--save", "adir"}, "the save path names a folder, not a file: adir"},
      {{"--report", "adir"}, "--report: the save path names a folder, not a file: adir"},
  };
  for (const Refusal& c : table) {
    std::vector<std::string> args = run_args(router.port());
    args.back() = "sheet.csv";
    args.insert(args.end(), {"--password-file", "pw.txt"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::RunResult r = cpe_configure(args);
    EXPECT_EQ(r.exit_code, 2) << c.said << "\n" << r.out << err_;
    EXPECT_THAT(err_,
                HasSubstr("cpe-configure run: " + c.said + "; nothing was sent to the router"));
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Connecting to"))) << c.said;
    EXPECT_EQ(read(log), "") << c.said;
    expect_old_content(c.said);
    EXPECT_FALSE(fs::exists(dir / "out.json")) << c.said;
  }
}

// What is written: a link of the user's keeps pointing at its target, which holds the dump; a
// FIFO with a reader carries the dump or the report to it and stays a FIFO.
TEST_F(OutputGuard, RunWritesThroughALinkOfTheUsersAndIntoAFifoWithAReader) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> args = run_args(router.port());
    args.back() = "sheet.csv";
    args.insert(args.end(), {"--password-file", "pw.txt"});
    args.insert(args.end(), more.begin(), more.end());
    return cpe_configure(args);
  };

  const testing::RunResult linked = run({"--save", "links/out.json"});
  EXPECT_EQ(linked.exit_code, 0) << linked.out << err_;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "links/out.json")));
  const nlohmann::json dump = nlohmann::json::parse(read(dir / "targets/dump.json"));
  EXPECT_TRUE(dump.is_object());
  expect_old_content("link", "targets/dump.json");

  {
    FifoReader reader(dir / "pipe");
    const testing::RunResult saved = run({"--save", "pipe"});
    EXPECT_EQ(saved.exit_code, 0) << saved.out << err_;
    EXPECT_EQ(nlohmann::json::parse(reader.finish()), dump);
  }
  {
    FifoReader reader(dir / "pipe");
    const testing::RunResult reported = run({"--report", "pipe"});
    EXPECT_EQ(reported.exit_code, 0) << reported.out << err_;
    const nlohmann::json report = nlohmann::json::parse(reader.finish());
    EXPECT_EQ(report["outcome"], "completed");
  }
  expect_old_content("fifo", "targets/dump.json");
}

TEST_F(OutputGuard, BatchRefusesAnOutputPathThatWouldDestroyAFileOfTheBatch) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  const auto line = [&](const std::string& port, const std::string& sheet,
                        const std::string& save) {
    return "127.0.0.1," + port + ",root,CPE_PW,V4,AX7501," + sheet + ",," + save + ",\n";
  };
  struct Case {
    std::string jobs;
    std::vector<std::string> options;
    std::string said;  // after "cpe-configure batch: "
  };
  const std::vector<Case> table = {
      {line(router.port(), "sheet.csv", "sheet2.csv") + line("2", "sheet2.csv", ""),
       {},
       "jobs file line 1, column 9 (save path): sheet2.csv is also the sheet of jobs file line "
       "2; choose another file"},
      {line(router.port(), "sheet.csv", "sheet.csv"),
       {},
       "jobs file line 1, column 9 (save path): sheet.csv is also the sheet of jobs file line 1; "
       "choose another file"},
      {line(router.port(), "sheet.csv", "a.json") + line("2", "sheet2.csv", "./a.json"),
       {},
       "jobs file line 2, column 9 (save path): ./a.json is also the save path of jobs file line "
       "1; choose another file"},
      {line(router.port(), "sheet.csv", "jobs.csv"),
       {},
       "jobs file line 1, column 9 (save path): jobs.csv is also the jobs file; choose another "
       "file"},
      {line(router.port(), "sheet.csv", "settings.json"),
       {},
       "jobs file line 1, column 9 (save path): settings.json is also the settings file; choose "
       "another file"},
      {line(router.port(), "sheet.csv", "open/out.json"),
       {},
       "jobs file line 1, column 9 (save path): open/out.json is a link the tool will not follow"},
      {line(router.port(), "sheet.csv", ""),
       {"--failed-jobs", "sheet.csv"},
       "--failed-jobs: sheet.csv is also the sheet of jobs file line 1; choose another file"},
      {line(router.port(), "sheet.csv", "a.json"),
       {"--report", "a.json"},
       "--report: a.json is also the save path of jobs file line 1; choose another file"},
      {line(router.port(), "sheet.csv", ""),
       {"--report", "r.json", "--failed-jobs", "r.json"},
       "--failed-jobs: r.json is also the --report file; choose another file"},
      {line(router.port(), "sheet.csv", ""),
       {"--report", "pipe"},
       "--report: pipe is a FIFO that no program reads; start its reader first, or choose another "
       "file"},
  };
  for (const Case& c : table) {
    std::ofstream(dir / "jobs.csv") << c.jobs;
    std::vector<std::string> args = {"batch", "jobs.csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::RunResult r = cpe_configure(args);
    EXPECT_EQ(r.exit_code, 2) << c.said << "\n" << r.out << err_;
    EXPECT_THAT(err_, HasSubstr("cpe-configure batch: " + c.said));
    EXPECT_THAT(err_, HasSubstr("no router was touched")) << c.said;
    EXPECT_EQ(read(log), "") << c.said;
    EXPECT_EQ(read(dir / "jobs.csv"), c.jobs) << c.said;
    expect_old_content(c.said);
    // The default report, where no --report names another, says the batch was refused.
    const bool other_report =
        std::find(c.options.begin(), c.options.end(), "--report") != c.options.end();
    ASSERT_EQ(fs::exists(dir / "batch-report.json"), !other_report) << c.said;
    if (!other_report) {
      EXPECT_THAT(read(dir / "batch-report.json"), HasSubstr("\"outcome\":\"bad input\""))
          << c.said;
      fs::remove(dir / "batch-report.json");
    }
  }
}

}  // namespace
}  // namespace cpe
