// Cost of a run's dump stage (export_dump over our SSH client: the answer read and checked, the
// dump read, cleaned and written) against its floor: a plain libssh loop fetching the same bytes
// from the same zyxel-emulator (--dump FILE) over 127.0.0.1, plus `cpe-configure preview --romd
// FILE --save OUT` of the same file as a whole process (reading, cleaning and writing the dump
// from disk). Two dumps, about 10 MB and 100 MB, made from a fixed seed; the three are timed in
// turn REPETITIONS times and their medians compared. Goal: the stage at most 1.3 x the sum.
//
// usage: dump_stage [REPETITIONS]   (default 5)
#include <libssh/libssh.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_router.h"
#include "bench/router_dump_text.h"
#include "core/romd_dump.h"
#include "core/run_state.h"
#include "core/models.h"
#include "run/dump_export.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// The simplest client libssh allows: one session, blocking reads of 64 KiB into one string.
class PlainFetch {
 public:
  explicit PlainFetch(const std::string& port) : session_(ssh_new()) {
    const int port_number = std::stoi(port);
    ssh_options_set(session_, SSH_OPTIONS_HOST, "127.0.0.1");
    ssh_options_set(session_, SSH_OPTIONS_PORT, &port_number);
    ssh_options_set(session_, SSH_OPTIONS_USER, "root");
    if (ssh_connect(session_) != SSH_OK ||
        ssh_userauth_password(session_, nullptr, cpe::bench::kPassword) != SSH_AUTH_SUCCESS) {
      throw std::runtime_error(std::string("plain libssh: ") + ssh_get_error(session_));
    }
  }
  PlainFetch(const PlainFetch&) = delete;
  PlainFetch& operator=(const PlainFetch&) = delete;
  ~PlainFetch() {
    ssh_disconnect(session_);
    ssh_free(session_);
  }

  std::size_t fetch(const char* command) {
    ssh_channel channel = ssh_channel_new(session_);
    if (ssh_channel_open_session(channel) != SSH_OK ||
        ssh_channel_request_exec(channel, command) != SSH_OK) {
      throw std::runtime_error(std::string("plain libssh: ") + ssh_get_error(session_));
    }
    std::string answer;
    char buffer[65536];
    int n = 0;
    while ((n = ssh_channel_read(channel, buffer, sizeof buffer, 0)) > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    ssh_channel_send_eof(channel);
    ssh_channel_close(channel);
    ssh_channel_free(channel);
    return answer.size();
  }

 private:
  ssh_session session_;
};

class SavingOperator : public cpe::SilentOperator {
 public:
  explicit SavingOperator(std::string path) : path_(std::move(path)) {}
  std::string get_save_path() override { return path_; }

 private:
  std::string path_;
};

struct Figures {
  double fetch_s;
  double preview_s;
  double stage_s;
  double exec_s;  // our client's exec request alone, the answer read and checked
};

Figures measure(const fs::path& dir, const fs::path& dump, int repetitions) {
  cpe::testing::Child router({ZYXEL_EMULATOR_PATH, "--listen", "127.0.0.1", "--port", "0",
                              "--model", "AX7501", "--dump", dump.string()},
                             {std::string("ZYXEL_EMULATOR_PASSWORD=") + cpe::bench::kPassword},
                             true);
  cpe::SshOptions options;
  options.answer_timeout_s = 120;
  const auto device = cpe::make_ssh_connect(options)("127.0.0.1", router.first_line(), "root",
                                                     cpe::bench::kPassword);
  PlainFetch plain(router.first_line());
  const std::string stage_path = (dir / "stage.json").string();
  const std::string preview_path = (dir / "preview.json").string();
  SavingOperator op(stage_path);
  std::ostringstream console;
  const cpe::Grid grid;
  const std::vector<std::string> preview = {
      CPE_CONFIGURE, "preview",     "--practice", "V4",
      "--device",    "AX7501",      "--sheet",    CPE_EXAMPLES_DIR "/best-practice-v4.csv",
      "--romd",      dump.string(), "--save",     preview_path};
  std::vector<double> fetches;
  std::vector<double> previews;
  std::vector<double> stages;
  std::vector<double> execs;
  for (int i = 0; i < repetitions; ++i) {
    auto start = Clock::now();
    if (plain.fetch(cpe::kDumpCommand.data()) != fs::file_size(dump)) {
      throw std::runtime_error("the plain fetch did not get the whole dump");
    }
    fetches.push_back(seconds_since(start));

    start = Clock::now();
    const auto result = cpe::testing::run_program(preview, {}, std::chrono::seconds(300));
    previews.push_back(seconds_since(start));
    if (result.exit_code != 0) throw std::runtime_error("the preview failed: " + result.out);

    start = Clock::now();
    cpe::RunState state;
    cpe::export_dump(*device, op, grid, cpe::model_row("Zyxel AX 7501"), state, console);
    stages.push_back(seconds_since(start));

    start = Clock::now();
    if (device->exec(std::string(cpe::kDumpCommand)).size() != fs::file_size(dump)) {
      throw std::runtime_error("our client did not get the whole dump");
    }
    execs.push_back(seconds_since(start));
    if (fs::file_size(stage_path) != fs::file_size(preview_path)) {
      throw std::runtime_error("the stage and the preview saved different sizes");
    }
  }
  device->close();
  return {median(fetches), median(previews), median(stages), median(execs)};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path dir =
        fs::temp_directory_path() / ("cpe_bench_stage_" + std::to_string(getpid()));
    fs::create_directories(dir);
    bool met = true;
    std::printf(
        "the run's dump stage against a plain libssh fetch + preview --romd --save "
        "(median of %d)\n",
        repetitions);
    for (const std::size_t target : {std::size_t{10'000'000}, std::size_t{100'000'000}}) {
      const fs::path dump = dir / "router-dump.json";
      {
        std::ofstream out(dump, std::ios::binary);
        out << cpe::bench::make_answer(target);
      }
      const Figures f = measure(dir, dump, repetitions);
      const double floor = f.fetch_s + f.preview_s;
      const double ratio = f.stage_s / floor;
      std::printf("dump of %ju bytes, %ju saved\n",
                  static_cast<std::uintmax_t>(fs::file_size(dump)),
                  static_cast<std::uintmax_t>(fs::file_size(dir / "stage.json")));
      std::printf("  plain libssh fetch          %8.1f ms\n", f.fetch_s * 1e3);
      std::printf("  preview --romd --save       %8.1f ms\n", f.preview_s * 1e3);
      std::printf(
          "  the run's dump stage        %8.1f ms   / (fetch + preview) %.3f "
          "(goal <= 1.3): %s\n",
          f.stage_s * 1e3, ratio, ratio <= 1.3 ? "met" : "MISSED");
      std::printf("  of which our client's exec  %8.1f ms   / plain fetch %.2f\n", f.exec_s * 1e3,
                  f.exec_s / f.fetch_s);
      met = met && ratio <= 1.3;
    }
    fs::remove_all(dir);
    return met ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "dump_stage: " << error.what() << "\n";
    return 1;
  }
}
