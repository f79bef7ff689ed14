// Whether runs side by side slow each other: one V4 run, then 20 runs in parallel against 20
// zyxel-emulator processes, each with the router's pacing scaled to PACE (default 0.1). Prints
// both wall times and their ratio; the goal is 20 runs in at most 1.15 times the time of one.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/bench_router.h"
#include "run/cancellation.h"
#include "run/configuration_run.h"
#include "sheets/csv_sheet.h"

namespace {

bool one_run(const std::string& port, double pace) {
  cpe::CsvSheet sheet(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
  cpe::SleepingPacer pacer(pace, nullptr);
  cpe::bench::QuietOperator op;
  std::ostringstream console;
  cpe::RunPorts ports{cpe::make_ssh_connect(), sheet, op, pacer, console};
  const cpe::RunInputs inputs{
      "Best Practice V4", "Zyxel AX 7501", "127.0.0.1", port, "root", cpe::bench::kPassword, "",
      "cpe-config"};
  return cpe::do_the_dance(inputs, ports).outcome == cpe::RunOutcome::completed;
}

double timed(const std::vector<std::string>& ports, double pace, bool& all_completed) {
  std::vector<char> ok(ports.size(), 0);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    runs.emplace_back([&, i] { ok[i] = one_run(ports[i], pace); });
  }
  for (auto& t : runs) t.join();
  all_completed = std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const double pace = std::getenv("PACE") ? std::atof(std::getenv("PACE")) : 0.1;
  constexpr int kParallel = 20;
  std::vector<std::unique_ptr<cpe::bench::BenchRouter>> routers;
  std::vector<std::string> ports;
  for (int i = 0; i < kParallel; ++i) {
    routers.push_back(std::make_unique<cpe::bench::BenchRouter>("AX7501"));
    ports.push_back(routers.back()->port());
  }
  bool single_ok = false;
  bool batch_ok = false;
  const double single = timed({ports[0]}, pace, single_ok);
  const double batch = timed(ports, pace, batch_ok);
  if (!single_ok || !batch_ok) {
    std::cerr << "batch_scaling: a run did not complete\n";
    return 1;
  }
  std::cout << "batch_scaling: pace x" << pace << "\n"
            << "  1 run          " << single << " s\n"
            << "  " << kParallel << " runs        " << batch << " s\n"
            << "  ratio          " << batch / single << " (goal <= 1.15)\n";
  return 0;
}
