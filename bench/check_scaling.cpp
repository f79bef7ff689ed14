// How the sheet check and `preview --explain` grow with the commands of one section: the V4
// example with a trust-domain comment of 10,000, 20,000 and 40,000 prefixes (one command each),
// timed as `cpe-configure preview`, `preview --explain` and `check` processes. Prints the median
// of five runs of each and the ratio to plain `preview`; the goal is at most 2 at 40,000.
#include <fcntl.h>
#include <spawn.h>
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

// Wall time of one run of `argv`, its standard output thrown away.
double seconds_of(std::vector<std::string> argv) {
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
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
  // preview exits 7 here (the model has room for 16 trust domains), check 0: both ran to the end.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 8) {
    throw std::runtime_error(argv[1] + " did not run to its end");
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median_of(const std::vector<std::string>& argv, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(seconds_of(argv));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  try {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("check_scaling." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("%-8s %-12s %-18s %-12s %s\n", "prefixes", "preview", "preview --explain", "check",
                "ratios to preview");
    bool met = true;
    for (const int count : {10000, 20000, 40000}) {
      const std::string sheet = (folder / ("td" + std::to_string(count) + ".csv")).string();
      std::ofstream(sheet) << example_with_prefixes(count);
      const std::vector<std::string> base = {CPE_CONFIGURE, "preview", "--practice", "V4",
                                             "--device",    "AX7501",  "--sheet",    sheet};
      std::vector<std::string> explain = base;
      explain.push_back("--explain");
      std::vector<std::string> check = base;
      check[1] = "check";
      const double plain = median_of(base, 5);
      const double explained = median_of(explain, 5);
      const double checked = median_of(check, 5);
      std::printf("%-8d %-12.3f %-18.3f %-12.3f %.2f / %.2f\n", count, plain, explained, checked,
                  explained / plain, checked / plain);
      if (count == 40000) met = explained / plain <= 2 && checked / plain <= 2;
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
