// How much a whole run costs beyond the router's pacing: one V4 run on the AX 7501 against
// zyxel-emulator over SSH on 127.0.0.1, with the pauses the run must make (0.5 s per command, 1 s
// per ROM-D save, the section pauses) scaled by PACE (default 1). Prints the wall time, the pacing
// budget and their ratio; the goal is a ratio of at most 1.02.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "bench/bench_router.h"
#include "run/run_job.h"
#include "sheets/csv_sheet.h"
#include "ssh/ssh_device.h"

namespace {

// Sums the pauses it is asked for, then makes them.
class BudgetPacer : public cpe::Pacer {
 public:
  explicit BudgetPacer(double scale) : scale_(scale), inner_(scale, nullptr) {}
  void pause(std::chrono::milliseconds d) override {
    budget_ += std::chrono::duration<double>(d).count() * scale_;
    inner_.pause(d);
  }
  double budget() const { return budget_; }

 private:
  double scale_;
  cpe::SleepingPacer inner_;
  double budget_ = 0;
};

}  // namespace

int main() {
  const double pace = std::getenv("PACE") ? std::atof(std::getenv("PACE")) : 1.0;
  cpe::bench::BenchRouter router("AX7501");
  cpe::CsvSheet sheet(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
  BudgetPacer pacer(pace);
  cpe::bench::QuietOperator op;
  std::ostringstream console;
  cpe::RunPorts ports{cpe::make_ssh_connect(), sheet, op, pacer, console};
  const cpe::RunInputs inputs{
      .target = {.practice = cpe::Practice::v4, .device = &cpe::model_row(cpe::kZyxelAX7501)},
      .router_address = "127.0.0.1",
      .router_port = router.port(),
      .router_user = "root",
      .router_password = cpe::bench::kPassword,
      .sheet_address = "",
      .sheet_page = "cpe-config"};
  const auto start = std::chrono::steady_clock::now();
  const cpe::RunResult result = cpe::do_the_dance(inputs, ports);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.outcome != cpe::RunOutcome::completed) {
    std::cerr << "run_overhead: the run did not complete: " << result.error << '\n';
    return 1;
  }
  std::cout << "run_overhead: pace x" << pace << "\n"
            << "  wall time      " << wall << " s\n"
            << "  pacing budget  " << pacer.budget() << " s\n"
            << "  ratio          " << wall / pacer.budget() << " (goal <= 1.02)\n";
  return 0;
}
