// The history's two costs a technician meets: the commit of one run with two 1 MB dumps (made on
// the recorder's thread, so it delays nothing, but a batch's runs queue behind it), and
// `cpe-configure history` over 10,000 runs, timed as a process. Prints the median and the
// largest of each; the goals are 50 ms and 1 s.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/history_recorder.h"
#include "history/history_store.h"
#include "support/history_runs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A dump of about `bytes` in the router's shape: lists of maps of short texts and numbers.
std::string dump_of_size(std::size_t bytes, const std::string& salt) {
  std::string text = "{\"DeviceInfo\":{\"SerialNumber\":\"S212Y310001\"},\"Hosts\":[";
  for (int i = 0; text.size() < bytes; ++i) {
    text += (i == 0 ? "" : ",") + std::string("{\"HostName\":\"host-") + std::to_string(i) + salt +
            "\",\"IPAddress\":\"192.168." + std::to_string(i / 256 % 256) + "." +
            std::to_string(i % 256) +
            "\",\"Active\":true,\"LeaseTimeRemaining\":" + std::to_string(86400 - i) +
            ",\"X_ZYXEL_Password\":\"p" + std::to_string(i) + "\"}";
  }
  return text + "]}";
}

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double seconds_of(std::vector<std::string> argv, const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  argv.insert(argv.begin(), {"env", "-C", folder.string()});
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, "env", &actions, nullptr, args.data(), environ) != 0) {
    throw std::runtime_error("cannot start cpe-configure");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("history failed");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void commit_with_two_dumps(const fs::path& scratch) {
  constexpr int kRuns = 30;
  const std::string before = dump_of_size(1 << 20, "b");
  const std::string after = dump_of_size(1 << 20, "a");
  cpe::HistoryStore store = cpe::HistoryStore::open_or_create(scratch / "commit");
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    cpe::RunRecord run = cpe::testing::sample_run("bench", static_cast<unsigned>(i),
                                                  cpe::testing::utc(2024, 5, 1, 10, 0, i));
    run.before_dump = cpe::DumpSource::from_text(before);
    run.after_dump = cpe::DumpSource::from_text(after);
    const auto start = Clock::now();
    store.commit(std::span(&run, 1));
    times.push_back(millis(Clock::now() - start));
  }
  std::printf(
      "commit of a run with two 1 MB dumps (%d runs): median %.1f ms, max %.1f ms "
      "(goal 50 ms: %.2f of it)\n",
      kRuns, median(times), *std::max_element(times.begin(), times.end()), median(times) / 50);

  // The same handed to the recorder: what the run's thread waits for.
  cpe::HistoryRecorder recorder({.dir = scratch / "recorder"});
  std::vector<double> handed;
  for (int i = 0; i < kRuns; ++i) {
    cpe::RunRecord run = cpe::testing::sample_run("bench", static_cast<unsigned>(i),
                                                  cpe::testing::utc(2024, 5, 1, 10, 0, i));
    run.before_dump = cpe::DumpSource::from_text(before);
    run.after_dump = cpe::DumpSource::from_text(after);
    const auto start = Clock::now();
    recorder.record(std::move(run));
    handed.push_back(millis(Clock::now() - start));
  }
  const auto start = Clock::now();
  const bool finished = recorder.flush(std::chrono::seconds(120)).finished;
  std::printf(
      "handing a run to the recorder: median %.3f ms, max %.3f ms; the %d runs committed "
      "%.0f ms later%s\n",
      median(handed), *std::max_element(handed.begin(), handed.end()), kRuns,
      millis(Clock::now() - start), finished ? "" : " (not all!)");
}

void listing(const fs::path& scratch) {
  constexpr int kRuns = 10000;
  constexpr int kPerCommit = 100;
  const fs::path folder = scratch / "listing";
  fs::create_directories(folder);
  std::ofstream(folder / "settings.json") << R"({"history_dir": "history"})";
  {
    cpe::HistoryStore store = cpe::HistoryStore::open_or_create(folder / "history");
    const auto start = Clock::now();
    for (int first = 0; first < kRuns; first += kPerCommit) {
      std::vector<cpe::RunRecord> runs;
      for (int i = first; i < first + kPerCommit; ++i) {
        // 100 runs a day over 100 days, on 50 routers.
        cpe::RunRecord run = cpe::testing::sample_run("bench", static_cast<unsigned>(i),
                                                      cpe::testing::utc(2024, 1, 1, 8, 0, 0) +
                                                          std::chrono::hours(24 * (i / 100)) +
                                                          std::chrono::minutes(i % 100),
                                                      "10.0.0." + std::to_string(i % 50));
        run.before_dump = cpe::DumpSource::from_text("{\"DeviceInfo\":{\"SerialNumber\":\"S\"}}");
        run.after_dump = run.before_dump;
        runs.push_back(std::move(run));
      }
      store.commit(runs);
    }
    std::printf("(a history of %d runs made in %.1f s)\n", kRuns,
                std::chrono::duration<double>(Clock::now() - start).count());
  }
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"history (all 10,000 lines)", {}},
      {"history --format json", {"--format", "json"}},
      {"history --router 10.0.0.7 --limit 20", {"--router", "10.0.0.7", "--limit", "20"}},
      {"history --since 2024-03-01 --until 2024-03-07",
       {"--since", "2024-03-01", "--until", "2024-03-07"}},
  };
  for (const auto& c : cases) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
      std::vector<std::string> argv = {CPE_CONFIGURE, "history"};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      times.push_back(seconds_of(argv, folder));
    }
    std::printf("%s over %d runs: median %.3f s, max %.3f s (goal 1 s: %.2f of it)\n", c.name,
                kRuns, median(times), *std::max_element(times.begin(), times.end()), median(times));
  }
}

}  // namespace

int main() {
  const fs::path scratch =
      fs::temp_directory_path() / ("cpe_history_bench_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  int status = 0;
  try {
    commit_with_two_dumps(scratch);
    listing(scratch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "history_bench: %s\n", e.what());
    status = 1;
  }
  fs::remove_all(scratch);
  return status;
}
