// How the sheet check and `preview --explain` grow with the commands of one section: the V4
// example with a trust-domain comment of 10,000, 20,000, 40,000 and 640,000 prefixes (one command
// each), timed as `cpe-configure preview`, `preview --explain`, `check` and `check --format json`
// processes, with each one's peak memory (ru_maxrss). Prints the median of five runs of each
// (one at 640,000) and the ratios to plain `preview`. Goals: at 40,000, `check` and `preview
// --explain` within 2 x `preview`; `check --format json` within 1.5 x `preview`; the check's peak
// at most 64 MiB + 16 x the sheet's size.
//
// usage: check_scaling [PREFIXES...]   (default 10000 20000 40000 640000)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kExampleCell = "\"198.51.100.0/24, 203.0.113.0/24\"";

std::string example_with_prefixes(int count) {
  std::ifstream in(std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find(kExampleCell);
  if (at == std::string::npos) throw std::runtime_error("the example has no trust-domain cell");
  std::string cell = "\"";
  for (int i = 0; i < count; ++i) {
    cell += (i == 0 ? "" : ", ") + std::string("10.") + std::to_string(i / 256 % 256) + "." +
            std::to_string(i % 256) + "." + std::to_string(i / 65536) + "/32";
  }
  cell += "\"";
  return text.replace(at, std::string_view(kExampleCell).size(), cell);
}

struct Measured {
  double seconds;
  double peak_mib;
};

// Wall time and peak memory of one run of `argv`, its standard output thrown away.
Measured measure_once(std::vector<std::string> argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  // preview exits 7 here (the model has room for 16 trust domains), check 0: both ran to the end.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 8) {
    throw std::runtime_error(argv[1] + " did not run to its end");
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Medians of time and of peak memory.
Measured median_of(const std::vector<std::string>& argv, int runs) {
  std::vector<double> times;
  std::vector<double> peaks;
  for (int i = 0; i < runs; ++i) {
    const Measured once = measure_once(argv);
    times.push_back(once.seconds);
    peaks.push_back(once.peak_mib);
  }
  std::sort(times.begin(), times.end());
  std::sort(peaks.begin(), peaks.end());
  return {times[times.size() / 2], peaks[peaks.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::stoi(argv[i]));
    if (counts.empty()) counts = {10000, 20000, 40000, 640000};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("check_scaling." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    bool met = true;
    for (const int count : counts) {
      const std::string sheet = (folder / ("td" + std::to_string(count) + ".csv")).string();
      std::ofstream(sheet) << example_with_prefixes(count);
      const double sheet_mib =
          static_cast<double>(std::filesystem::file_size(sheet)) / (1024.0 * 1024.0);
      const std::vector<std::string> base = {CPE_CONFIGURE, "preview", "--practice", "V4",
                                             "--device",    "AX7501",  "--sheet",    sheet};
      std::vector<std::string> explain = base;
      explain.push_back("--explain");
      std::vector<std::string> check = base;
      check[1] = "check";
      std::vector<std::string> json = check;
      json.insert(json.end(), {"--format", "json"});
      const int runs = count > 100000 ? 1 : 5;
      const Measured plain = median_of(base, runs);
      const Measured explained = median_of(explain, runs);
      const Measured checked = median_of(check, runs);
      const Measured checked_json = median_of(json, runs);
      const double bound = 64 + 16 * sheet_mib;
      std::printf(
          "%d prefixes, sheet %.2f MiB (median of %d); memory bound 64 MiB + 16 x sheet = "
          "%.1f MiB\n",
          count, sheet_mib, runs, bound);
      const auto line = [&](const char* name, const Measured& m) {
        std::printf("  %-22s %8.3f s  %.2f x preview  peak %8.1f MiB  %.1f x sheet  bound: %s\n",
                    name, m.seconds, m.seconds / plain.seconds, m.peak_mib, m.peak_mib / sheet_mib,
                    m.peak_mib <= bound ? "met" : "MISSED");
      };
      line("preview", plain);
      line("preview --explain", explained);
      line("check", checked);
      line("check --format json", checked_json);
      if (count == 40000) {
        met = met && explained.seconds / plain.seconds <= 2 && checked.seconds / plain.seconds <= 2;
      }
      std::printf("  check --format json / preview %.2f (goal <= 1.5): %s\n",
                  checked_json.seconds / plain.seconds,
                  checked_json.seconds / plain.seconds <= 1.5 ? "met" : "MISSED");
      std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    std::printf("goal (40,000: check and preview --explain within 2 x preview): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "check_scaling: %s\n", e.what());
    return 1;
  }
}
