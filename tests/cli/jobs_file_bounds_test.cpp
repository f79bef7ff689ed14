// The jobs-file check of a file with a problem on every line stays within 64 MiB + 2 x the file's
// size of peak memory (measured as the peak of a child process that does nothing else), and its
// name look-ups go through an injected resolver that counts them: each name once, at most eight
// at a time, all within one deadline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "cli/jobs_file.h"
#include "cli/name_lookups.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;

constexpr std::size_t kFileBytes = std::size_t{16} << 20;

// The peak resident memory of a child in kilobytes and what it wrote to its pipe; `body` runs in
// a forked child, writes its result to the descriptor it gets and returns the exit status.
struct ChildPeak {
  long kilobytes = 0;
  int status = -1;
  std::string said;
};

ChildPeak peak_of_child(const std::function<int(int)>& body) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::_exit(body(fds[1]));
  }
  ::close(fds[1]);
  ChildPeak peak;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    peak.said.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  EXPECT_EQ(::wait4(pid, &status, 0, &usage), pid);
  peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  peak.kilobytes = usage.ru_maxrss;
  return peak;
}

long allowed_kilobytes(std::size_t file_bytes) {
  return 64 * 1024 + 2 * static_cast<long>(file_bytes / 1024);
}

// Under a sanitizer every allocation carries red zones and freed ones wait in a quarantine: a
// million small names weigh several times what they do in the real program, so the bound is
// judged only where it means something. The check's results are judged everywhere.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeakIsTheProgramsOwn = false;
#else
constexpr bool kPeakIsTheProgramsOwn = true;
#endif

// A file of `bytes` (whole lines), line i given by `line(i)`.
std::filesystem::path write_lines(const testing::ScratchDir& dir, const std::string& name,
                                  std::size_t bytes,
                                  const std::function<std::string(std::size_t)>& line) {
  const auto path = dir / name;
  std::ofstream out(path, std::ios::binary);
  std::size_t written = 0;
  for (std::size_t i = 0;; ++i) {
    const std::string text = line(i) + "\n";
    if (written + text.size() > bytes) break;
    out << text;
    written += text.size();
  }
  return path;
}

// A resolver that knows no name: it answers "not known" after `delay` (or when its time is up).
AddressLookup unknowing_resolver(std::chrono::milliseconds delay) {
  return [delay](const std::string&, double timeout_s) -> std::vector<std::string> {
    const auto limit = std::chrono::duration<double>(timeout_s);
    if (timeout_s > 0 && limit < delay) {
      std::this_thread::sleep_for(limit);
      throw AddressLookupError("no answer from the name service");
    }
    std::this_thread::sleep_for(delay);
    return {};
  };
}

struct WorstCase {
  std::string name;
  std::function<std::string(std::size_t)> line;
  std::chrono::milliseconds delay;  // of each look-up
  double timeout_s;                 // the deadline of them all
  std::string problem;              // one of the problems named
};

class JobsFileWorstCase : public ::testing::TestWithParam<WorstCase> {};

// The check in a child that reads the file as the batch does and prints the count of problems.
TEST_P(JobsFileWorstCase, IsCheckedWithinItsMemoryBound) {
  const WorstCase& c = GetParam();
  const testing::ScratchDir dir;
  const auto path = write_lines(dir, "jobs.csv", kFileBytes, c.line);
  const ChildPeak peak = peak_of_child([&](int out) {
    ProblemList problems(kJobsFileProblemsShown);
    JobsFileChecks checks;
    checks.lookup = unknowing_resolver(c.delay);
    checks.timeout_s = c.timeout_s;
    const std::vector<BatchJob> jobs = checked_jobs(read_jobs_file(path), problems, checks);
    std::string said = std::to_string(problems.size()) + " problems, " +
                       std::to_string(problems.shown().size()) + " kept, " +
                       std::to_string(jobs.size()) + " jobs\n";
    for (const std::string& problem : problems.shown()) said += problem + "\n";
    return ::write(out, said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1;
  });
  ASSERT_EQ(peak.status, 0) << peak.said;
  const std::size_t lines = std::count(peak.said.begin(), peak.said.end(), '\n');
  EXPECT_EQ(lines, 1 + kJobsFileProblemsShown) << "the first 50 are kept";
  EXPECT_THAT(peak.said, HasSubstr(" problems, 50 kept, 0 jobs\n"));
  EXPECT_GT(std::stoul(peak.said), kFileBytes / 32) << "every line has its problems counted";
  EXPECT_THAT(peak.said, HasSubstr(c.problem));
  if (kPeakIsTheProgramsOwn) {
    EXPECT_LT(peak.kilobytes, allowed_kilobytes(kFileBytes)) << "peak kilobytes of the check";
  }
  std::cout << "peak of the check: " << peak.kilobytes << " KiB of "
            << allowed_kilobytes(kFileBytes) << " allowed; "
            << peak.said.substr(0, peak.said.find('\n')) << '\n';
}

INSTANTIATE_TEST_SUITE_P(
    Lines, JobsFileWorstCase,
    ::testing::Values(
        // One address again and again: every line the same router as line 1.
        WorstCase{"OneAddress", [](std::size_t) { return "1.2.3.4"; }, std::chrono::milliseconds(0),
                  10,
                  "jobs file line 2, column 1 (router address): the same router and port as "
                  "line 1 (1.2.3.4 port 22)"},
        // One name no name service knows, again and again: looked up once.
        WorstCase{"OneUnknownName", [](std::size_t) { return "nowhere.invalid"; },
                  std::chrono::milliseconds(10), 10,
                  "jobs file line 1, column 1 (router address): cannot find the router "
                  "nowhere.invalid: the name is not known to the name service"},
        // A new unknown name on every line: most are never answered before the deadline.
        WorstCase{"EveryLineAnotherName",
                  [](std::size_t i) { return "r" + std::to_string(i) + ".invalid"; },
                  std::chrono::milliseconds(50), 0.5,
                  "no answer from the name service within 0.5 s"}),
    [](const ::testing::TestParamInfo<WorstCase>& info) { return info.param.name; });

// The same bound for the program itself, a 16 MiB file of one address: its whole peak.
TEST(JobsFileWorstCaseProgram, BatchRefusesWithinItsMemoryBound) {
  const testing::ScratchDir dir;
  write_lines(dir, "jobs.csv", kFileBytes, [](std::size_t) { return "1.2.3.4"; });
  const std::string err = (dir / "err.txt").string();
  const ChildPeak peak = peak_of_child([&](int) {
    const std::string out = (dir / "out.txt").string();
    if (std::freopen(err.c_str(), "w", stderr) == nullptr ||
        std::freopen(out.c_str(), "w", stdout) == nullptr || ::chdir(dir.path().c_str()) != 0) {
      return 126;
    }
    ::execl(CPE_CONFIGURE, CPE_CONFIGURE, "batch", "jobs.csv", static_cast<char*>(nullptr));
    return 127;
  });
  EXPECT_EQ(peak.status, 2);
  std::ifstream in(err);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_THAT(said, HasSubstr("cpe-configure batch: jobs file line 2, column 1 (router address): "
                              "the same router and port as line 1"));
  EXPECT_THAT(said, HasSubstr(" more\ncpe-configure batch: "));
  EXPECT_THAT(said, HasSubstr(" problems; no router was touched\n"));
  if (kPeakIsTheProgramsOwn) {
    EXPECT_LT(peak.kilobytes, allowed_kilobytes(kFileBytes)) << "peak kilobytes of cpe-configure";
  }
  std::cout << "peak of cpe-configure: " << peak.kilobytes << " KiB of "
            << allowed_kilobytes(kFileBytes) << " allowed\n";
}

// A resolver that counts its calls per name and how many run at once, and answers after `delay`:
// names "found-N" are 10.9.0.N, others unknown.
class CountingResolver {
 public:
  explicit CountingResolver(std::chrono::milliseconds delay) : delay_(delay) {}
  AddressLookup lookup() {
    return [this](const std::string& name, double timeout_s) -> std::vector<std::string> {
      const int now = ++running_;
      int seen = most_.load();
      while (now > seen && !most_.compare_exchange_weak(seen, now)) {
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++calls_[name];
      }
      const auto wait = std::min<std::chrono::duration<double>>(
          delay_, timeout_s > 0 ? std::chrono::duration<double>(timeout_s) : delay_);
      std::this_thread::sleep_for(wait);
      --running_;
      if (wait < delay_) throw AddressLookupError("no answer from the name service");
      if (name.starts_with("found-")) return {"10.9.0." + name.substr(6)};
      return {};
    };
  }
  std::map<std::string, int> calls() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int most_at_once() const { return most_; }

 private:
  std::chrono::milliseconds delay_;
  std::atomic<int> running_{0};
  std::atomic<int> most_{0};
  mutable std::mutex mutex_;
  std::map<std::string, int> calls_;
};

std::string job_line(const std::string& router) {
  return router + ",22,root,CPE_PW,V4,AX7501,1AbC,,,\n";
}

// Each distinct name is looked up once (whatever its case and however often it is written), at
// most eight at a time; what they give meets the file's other routers.
TEST(JobsFileLookups, EachNameOnceAtMostEightAtATime) {
  CountingResolver resolver(std::chrono::milliseconds(20));
  std::string text;
  for (int round = 0; round < 5; ++round) {
    for (int i = 1; i <= 40; ++i) {
      text += job_line((round % 2 ? "FOUND-" : "found-") + std::to_string(i));
    }
  }
  text += job_line("10.9.0.7");
  ProblemList problems(1000);
  checked_jobs(text, problems, JobsFileChecks{resolver.lookup(), 10, {}});
  const auto calls = resolver.calls();
  EXPECT_EQ(calls.size(), 40u);
  for (const auto& [name, count] : calls) EXPECT_EQ(count, 1) << name;
  EXPECT_LE(resolver.most_at_once(), static_cast<int>(kParallelLookups));
  EXPECT_GT(resolver.most_at_once(), 1) << "the look-ups were made one after another";
  // Every later line meets its name's first line; the address meets found-7's.
  EXPECT_EQ(problems.size(), 4u * 40 + 1);
  EXPECT_THAT(problems.shown().back(),
              HasSubstr("line 201, column 1 (router address): the same router and port as line "
                        "7 (10.9.0.7 port 22)"));
}

// One deadline for all: the names not answered by then are problems of their lines, and no
// look-up starts after it.
TEST(JobsFileLookups, OneDeadlineForAllNames) {
  CountingResolver resolver(std::chrono::milliseconds(50));
  std::string text;
  constexpr int kNames = 1000;
  for (int i = 0; i < kNames; ++i) text += job_line("found-" + std::to_string(i) + "-none");
  ProblemList problems(kNames);
  checked_jobs(text, problems, JobsFileChecks{resolver.lookup(), 0.3, {}});
  std::size_t calls = 0;
  for (const auto& [name, count] : resolver.calls()) {
    EXPECT_EQ(count, 1) << name;
    calls += static_cast<std::size_t>(count);
  }
  EXPECT_LT(calls, static_cast<std::size_t>(kNames)) << "look-ups went on after the deadline";
  // Each name looked up is known to none ("10.9.0.N-none" is no address), the others unanswered.
  EXPECT_EQ(problems.size(), static_cast<std::size_t>(kNames));
  const auto unanswered =
      std::count_if(problems.shown().begin(), problems.shown().end(), [](const std::string& p) {
        return p.find("no answer from the name service within 0.3 s") != std::string::npos;
      });
  EXPECT_EQ(static_cast<std::size_t>(unanswered) + calls, static_cast<std::size_t>(kNames));
}

}  // namespace
}  // namespace cpe
