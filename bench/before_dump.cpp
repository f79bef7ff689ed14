// Cost of the dump before clearing against the export's own fetch, cleaning and writing of the
// same dump: zyxel-emulator serves one dump (--dump FILE, about 10 MB, the fixture's router dump
// with many hosts) over SSH on 127.0.0.1, and the same connection is asked in turn for
//  - the export (export_dump: fetch, clean, written to a file, the box unticked), and
//  - the dump before clearing (read_before_dump with "keep": fetch, clean, written 0600 beside a
//    transcript and synced).
// Each is timed REPETITIONS times, alternating, and the medians compared; the goal is a ratio of
// at most 1.1.
//
// usage: before_dump [REPETITIONS]   (default 7)
#include "run/before_dump.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_router.h"
#include "core/run_state.h"
#include "run/dump_export.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The router dump of the tests' fixture with `hosts` entries of a hosts table added.
std::string make_dump(const fs::path& fixture, int hosts) {
  std::ifstream in(fixture, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string dump = text.str();
  const std::size_t end = dump.rfind('}');
  std::string table = ",\"Hosts\":{\"Host\":[";
  for (int i = 0; i < hosts; ++i) {
    if (i > 0) table += ',';
    table += "{\"PhysAddress\":\"02:00:00:" + std::to_string(i % 100) + ":" +
             std::to_string(i % 60) + ":01\",\"IPAddress\":\"192.168." + std::to_string(i % 250) +
             "." + std::to_string(2 + i % 250) + "\",\"HostName\":\"Gerät " + std::to_string(i) +
             " – Büro\",\"Active\":" + (i % 2 ? "true" : "false") +
             ",\"LeaseTimeRemaining\":" + std::to_string(i * 7 % 86400) + ",\"X_ZYXEL_RSSI\":-" +
             std::to_string(40 + i % 50) + ".5}";
  }
  table += "]}";
  return dump.substr(0, end) + table + dump.substr(end);
}

class SavingOperator : public cpe::SilentOperator {
 public:
  explicit SavingOperator(std::string path) : path_(std::move(path)) {}
  std::string get_save_path() override { return path_; }

 private:
  std::string path_;
};

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path dir =
        fs::temp_directory_path() / ("cpe_bench_before_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path served = dir / "router-dump.json";
    {
      std::ofstream out(served, std::ios::binary);
      out << make_dump(CPE_TEST_FIXTURES "/romd_dump.json", 50'000);
    }
    cpe::testing::Child router({ZYXEL_EMULATOR_PATH, "--listen", "127.0.0.1", "--port", "0",
                                "--model", "AX7501", "--dump", served.string()},
                               {std::string("ZYXEL_EMULATOR_PASSWORD=") + cpe::bench::kPassword},
                               true);
    cpe::SshOptions options;
    options.answer_timeout_s = 60;
    const auto device = cpe::make_ssh_connect(options)("127.0.0.1", router.first_line(), "root",
                                                       cpe::bench::kPassword);

    const std::string saved = (dir / "export.json").string();
    SavingOperator op(saved);
    std::ostringstream console;
    cpe::RunState state;
    const cpe::Grid grid;
    std::vector<double> exports;
    std::vector<double> befores;
    std::uintmax_t kept_size = 0;
    for (int i = 0; i < repetitions; ++i) {
      auto start = Clock::now();
      cpe::export_dump(*device, op, grid, cpe::model_row(cpe::kZyxelAX7501), state, console);
      exports.push_back(std::chrono::duration<double>(Clock::now() - start).count());

      start = Clock::now();
      cpe::BeforeDumpResult result;
      cpe::read_before_dump(cpe::BeforeDump::keep,
                            {*device,
                             op,
                             console,
                             {},
                             [&dir](const cpe::DumpContent& content) {
                               return cpe::keep_dump_in(content, {dir / "transcripts"},
                                                        "bench.before");
                             }},
                            result);
      befores.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      if (result.path.empty()) throw std::runtime_error("the dump before clearing was not kept");
      kept_size = fs::file_size(result.path);
      fs::remove(result.path);
    }
    device->close();
    const double export_s = median(exports);
    const double before_s = median(befores);
    const double ratio = before_s / export_s;
    std::printf(
        "dump before clearing against the export, %ju bytes served, %ju bytes kept "
        "(median of %d)\n",
        static_cast<std::uintmax_t>(fs::file_size(served)), kept_size, repetitions);
    std::printf("  export (fetch, clean, write)          %8.1f ms\n", export_s * 1e3);
    std::printf("  before clearing (fetch, clean, keep)  %8.1f ms   ratio %.3f (goal <= 1.1): %s\n",
                before_s * 1e3, ratio, ratio <= 1.1 ? "met" : "MISSED");
    fs::remove_all(dir);
    return ratio <= 1.1 ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "before_dump: " << error.what() << "\n";
    return 1;
  }
}
