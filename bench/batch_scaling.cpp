// Whether runs side by side slow each other. Every run is a V4 run on the AX 7501 against a
// zyxel-emulator process of its own for the time it runs, carried out by the batch's own pool of
// workers (run_batch, as `cpe-configure batch --parallel N` does), with the router's pacing
// scaled to the pace. At each pace it times:
// - one run (the median of several at pace 0, where one run lasts milliseconds);
// - 20 runs side by side (20 workers, 20 emulators);
// - 200 jobs on a pool of 20 workers (20 emulators, each lent to one run at a time): 10 waves.
// Pace 0.1 is mostly sleeping: the goal is 20 runs in at most 1.15 times the time of one, and
// 200 jobs in at most 1.15 times 10 runs. Pace 0 is no sleep at all: the runs and the emulators
// compete for the cores, the figure shows what that costs (no goal).
//
// usage: batch_scaling   (PACE=x times that pace only)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_router.h"
#include "cli/batch.h"
#include "run/cancellation.h"
#include "run/configuration_run.h"
#include "sheets/csv_sheet.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSideBySide = 20;
constexpr int kManyJobs = 200;
constexpr int kPool = 20;
constexpr double kGoal = 1.15;

// The emulators, each lent to one run at a time.
class RouterPool {
 public:
  explicit RouterPool(int count) {
    for (int i = 0; i < count; ++i) {
      routers_.push_back(std::make_unique<cpe::bench::BenchRouter>("AX7501"));
      free_.push_back(routers_.back()->port());
    }
  }
  std::string lend() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) throw std::logic_error("more runs at a time than emulators");
    std::string port = free_.back();
    free_.pop_back();
    return port;
  }
  void give_back(std::string port) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(port));
  }

 private:
  std::vector<std::unique_ptr<cpe::bench::BenchRouter>> routers_;
  std::mutex mutex_;
  std::vector<std::string> free_;  // guarded by mutex_
};

cpe::RunResult one_run(const std::string& port, double pace) {
  cpe::CsvSheet sheet(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
  cpe::SleepingPacer pacer(pace, nullptr);
  cpe::bench::QuietOperator op;
  std::ostringstream console;
  cpe::RunPorts ports{cpe::make_ssh_connect(), sheet, op, pacer, console};
  const cpe::RunInputs inputs{
      .target = {.practice = cpe::Practice::v4, .device = &cpe::model_row(cpe::kZyxelAX7501)},
      .router_address = "127.0.0.1",
      .router_port = port,
      .router_user = "root",
      .router_password = cpe::bench::kPassword,
      .sheet_address = "",
      .sheet_page = "cpe-config"};
  return cpe::do_the_dance(inputs, ports);
}

// Wall time of `jobs` runs on `workers` workers; throws when a run did not complete.
double batch(RouterPool& routers, int jobs, int workers, double pace) {
  const std::vector<cpe::BatchJob> lines(static_cast<std::size_t>(jobs));
  const auto run = [&](const cpe::BatchJob&) {
    std::string port = routers.lend();
    const auto start = Clock::now();
    cpe::JobReport report;
    report.result = one_run(port, pace);
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    routers.give_back(std::move(port));
    return report;
  };
  const auto start = Clock::now();
  const std::vector<cpe::BatchResult> results = cpe::run_batch(lines, workers, run);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  for (const cpe::BatchResult& r : results) {
    if (r.report.result.outcome != cpe::RunOutcome::completed) {
      throw std::runtime_error("a run did not complete: " + r.report.result.error);
    }
  }
  return wall;
}

double median_batch(RouterPool& routers, int jobs, int workers, double pace, int samples) {
  std::vector<double> walls;
  for (int i = 0; i < samples; ++i) walls.push_back(batch(routers, jobs, workers, pace));
  std::sort(walls.begin(), walls.end());
  return walls[walls.size() / 2];
}

// Prints the three figures at `pace`; false when a goal is not met.
bool at_pace(RouterPool& routers, double pace) {
  // At pace 0 a run lasts milliseconds: medians of several, so that one slow start weighs less.
  const int samples = pace == 0 ? 9 : 1;
  const double single = median_batch(routers, 1, 1, pace, samples);
  const double side_by_side = median_batch(routers, kSideBySide, kSideBySide, pace, samples);
  const double many = median_batch(routers, kManyJobs, kPool, pace, pace == 0 ? 5 : 1);
  const int waves = (kManyJobs + kPool - 1) / kPool;
  const bool goals = pace > 0;
  const bool met = side_by_side / single <= kGoal && many / (waves * single) <= kGoal;
  std::printf("batch_scaling: pace x%g%s\n", pace,
              samples > 1 ? " (medians of several batches)" : "");
  const std::string side_label = std::to_string(kSideBySide) + " runs side by side";
  const std::string many_label =
      std::to_string(kManyJobs) + " jobs on " + std::to_string(kPool) + " workers";
  std::printf("  %-26s %9.4f s\n", "1 run", single);
  std::printf("  %-26s %9.4f s   ratio to one run %.3f%s\n", side_label.c_str(), side_by_side,
              side_by_side / single, goals ? " (goal <= 1.15)" : "");
  std::printf("  %-26s %9.4f s   ratio to one run %.3f (%d waves: %.3f per wave%s)\n",
              many_label.c_str(), many, many / single, waves, many / (waves * single),
              goals ? ", goal <= 1.15" : "");
  if (goals) std::printf("  goal %s\n", met ? "met" : "NOT met");
  return !goals || met;
}

}  // namespace

int main() {
  std::vector<double> paces = {0.1, 0};
  if (const char* pace = std::getenv("PACE")) paces = {std::atof(pace)};
  try {
    RouterPool routers(std::max(kSideBySide, kPool));
    bool met = true;
    for (const double pace : paces) met = at_pace(routers, pace) && met;
    return met ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "batch_scaling: " << e.what() << '\n';
    return 2;
  }
}
