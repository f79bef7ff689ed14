// What recording a batch in the history costs the batch: `cpe-configure batch --parallel 200` of
// 200 V4 jobs on the AX 7501, each against a zyxel-emulator of its own, at the router's pacing,
// once without the history and once with `history_dir` set, in turns. Each job that logged in is
// one run in the history: the figure counts them (none may be lost) and times the batch from its
// start to its exit (the exit waits for the history's last commit).
// Goal: with the history at most 1.05 x the wall time without it.
//
// usage: history_batch   (PACE=x, default 1: the router's own pacing; PAIRS=n, default 3)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_router.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kJobs = 200;
constexpr double kGoal = 1.05;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BatchFigure {
  double seconds = 0;
  int recorded = 0;  // runs the history holds after the batch
};

// One batch in a fresh folder; with `history`, recorded in a history of that folder.
BatchFigure one_batch(const std::vector<std::string>& ports, double pace, bool history,
                      const fs::path& scratch, int number) {
  const fs::path dir = scratch / ("batch-" + std::to_string(number));
  fs::create_directories(dir);
  std::ofstream(dir / "settings.json")
      << "{\"pace_scale\": " << pace << ", \"answer_timeout_s\": 60"
      << (history ? ", \"history_dir\": \"history\"" : "") << "}";
  {
    std::ofstream jobs(dir / "jobs.csv");
    for (const std::string& port : ports) {
      jobs << "127.0.0.1," << port << ",root,CPE_BENCH_PW,V4,AX7501," << CPE_EXAMPLES_DIR
           << "/best-practice-v4.csv,,,,\n";
    }
  }
  const auto start = Clock::now();
  const cpe::testing::RunResult batch = cpe::testing::run_program(
      {"env", "-C", dir.string(), CPE_CONFIGURE, "batch", "jobs.csv", "--parallel",
       std::to_string(ports.size()), "--report", "report.json", "--quiet"},
      {std::string("CPE_BENCH_PW=") + cpe::bench::kPassword}, std::chrono::seconds(1800),
      (dir / "stderr.txt").string());
  BatchFigure figure;
  figure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const auto report = nlohmann::json::parse(read_file(dir / "report.json"));
  if (std::getenv("VERBOSE")) {
    double longest = 0;
    for (const auto& job : report.at("jobs"))
      longest = std::max(longest, job.at("seconds").get<double>());
    std::printf("  batch's own seconds %.3f, wall %.3f, longest job %.3f\n",
                report.at("seconds").get<double>(), figure.seconds, longest);
  }
  if (batch.exit_code != 0) {
    throw std::runtime_error("the batch ended with " + std::to_string(batch.exit_code) + ": " +
                             read_file(dir / "stderr.txt"));
  }
  if (history) {
    const cpe::testing::RunResult listed = cpe::testing::run_program(
        {"env", "-C", dir.string(), CPE_CONFIGURE, "history", "--format", "json"}, {},
        std::chrono::seconds(120), (dir / "history-stderr.txt").string());
    const auto runs = nlohmann::json::parse(listed.out);
    std::set<std::string> ids;
    for (const auto& run : runs) ids.insert(run.at("run_id").get<std::string>());
    for (const auto& job : report.at("jobs")) {
      if (ids.count(job.at("run_id").get<std::string>()) == 0) {
        throw std::runtime_error("job " + job.at("run_id").get<std::string>() +
                                 " is not in the history");
      }
    }
    figure.recorded = static_cast<int>(ids.size());
  }
  fs::remove_all(dir);
  return figure;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const double pace = std::getenv("PACE") ? std::atof(std::getenv("PACE")) : 1.0;
  const int pairs = std::getenv("PAIRS") ? std::max(1, std::atoi(std::getenv("PAIRS"))) : 3;
  try {
    std::vector<std::unique_ptr<cpe::bench::BenchRouter>> routers;
    std::vector<std::string> ports;
    for (int i = 0; i < kJobs; ++i) {
      routers.push_back(std::make_unique<cpe::bench::BenchRouter>("AX7501"));
      ports.push_back(routers.back()->port());
    }
    char scratch_name[] = "/tmp/cpe-history-batch.XXXXXX";
    if (mkdtemp(scratch_name) == nullptr) throw std::runtime_error("no scratch folder");
    const fs::path scratch = scratch_name;
    std::vector<double> without;
    std::vector<double> with;
    int number = 0;
    for (int p = 0; p < pairs; ++p) {
      without.push_back(one_batch(ports, pace, false, scratch, number++).seconds);
      const BatchFigure recorded = one_batch(ports, pace, true, scratch, number++);
      with.push_back(recorded.seconds);
      std::printf("history_batch: pair %d: without %.3f s, with %.3f s (%d of %d runs recorded)\n",
                  p + 1, without.back(), with.back(), recorded.recorded, kJobs);
      if (recorded.recorded != kJobs) throw std::runtime_error("runs were lost");
    }
    fs::remove_all(scratch);
    const double ratio = median(with) / median(without);
    std::printf(
        "history_batch: pace x%g, %d jobs at once: without %.3f s, with %.3f s (medians "
        "of %d), ratio %.3f (goal <= %.2f): %s\n",
        pace, kJobs, median(without), median(with), pairs, ratio, kGoal,
        ratio <= kGoal ? "met" : "NOT met");
    return ratio <= kGoal ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "history_batch: " << e.what() << '\n';
    return 2;
  }
}
