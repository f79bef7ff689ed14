// Cost of `cpe-configure diff` on two dumps of a router, as saved (indented by two): the dumps are
// made here from a fixed seed, a first visit and a later one of the same router (uptime and
// counters moved, every host's lease, some addresses, rules added and removed, the log grown).
// - the diff of two 10 MB dumps as a whole process, its output to a file: goal at most 1 s and a
//   peak memory (maximum resident set size) of at most 4 times the two files' size;
// - the same with the leases left out, in JSON, for two dumps that differ in every value, and for
//   a map of 380,000 members in reverse order (matched by key);
// - the diff's own work in the process (reading both texts into trees, the walk, the lines) for
//   dumps of 1.25 to 20 MB: linear when the time per MB stays the same (goal: the largest within
//   1.5 times the smallest).
//
// usage: dump_diff [REPETITIONS]   (default 5)
#include "core/dump_diff.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dump_tree_reader.h"
#include "core/json_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMegabyte = 1000u * 1000u;

// splitmix64: the same numbers on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

constexpr const char* kNames[] = {"Müller", "Søren",  "Zoë",    "Küche", "Straße",  "客厅电视",
                                  "Büro",   "Garten", "office", "nas",   "printer", "😀 smile"};

std::string hex(Random& random, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < digits; ++i) out += kHex[random.below(16)];
  return out;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// One visit's dump (compact JSON) with `hosts` hosts, as many firewall rules and log lines. The
// same `hosts` gives the same router; `visit` 1 and 2 differ as two visits of it do. `visit` 0 is
// a router of which every value differs from visit 1's.
std::string router_dump(int hosts, int visit) {
  Random random(0x5EED'D1FF'0000'0001ull);
  const bool all_new = visit == 0;
  const auto number = [&](std::uint64_t value) {
    return std::to_string(all_new ? value + 1 : value);
  };
  const auto text = [&](const std::string& value) { return quoted(all_new ? value + "'" : value); };
  std::string d =
      "{\"DeviceInfo\":{\"Manufacturer\":" + text("Zyxel") + ",\"ModelName\":" + text("AX7501-B0") +
      ",\"SerialNumber\":" + text("S220Y00000042") +
      ",\"SoftwareVersion\":" + text(visit == 2 ? "V5.71(ACDZ.0)C0" : "V5.70(ACDZ.1)C0") +
      ",\"UpTime\":" + number(visit == 2 ? 691200 : 86400) + "},";
  d += "\"Hosts\":{\"HostNumberOfEntries\":" + number(hosts) + ",\"Host\":[";
  for (int i = 0; i < hosts; ++i) {
    const bool moved = visit == 2 && i % 50 == 7;
    const std::string mac = hex(random, 12);
    const int lease = random.below(86400);
    d += std::string(i ? "," : "") + "{\"PhysAddress\":" + text(mac) + ",\"IPAddress\":" +
         text("192.168." + std::to_string(i / 250 % 256) + "." +
              std::to_string(moved ? 2 + (i + 100) % 250 : 2 + i % 250)) +
         ",\"HostName\":" + text(std::string(kNames[i % 12]) + " " + std::to_string(i)) +
         ",\"Active\":" + (all_new ? "false" : "true") +
         ",\"LeaseTimeRemaining\":" + number(visit == 2 ? (lease + 3600) % 86400 : lease) +
         ",\"X_ZYXEL_RSSI\":" + (all_new ? "-41.5" : "-40.5") +
         ",\"Stats\":{\"BytesSent\":" + number(random.next() >> 24) +
         ",\"BytesReceived\":" + number(random.next() >> 24) + "},\"X_ZYXEL_Neighbor\":[]}";
  }
  d += "]},\"Firewall\":{\"Enable\":" + std::string(all_new ? "false" : "true") +
       ",\"Chain\":[{\"Name\":" + text("Default") + ",\"Rule\":[";
  for (int i = 0; i < hosts; ++i) {
    d += std::string(i ? "," : "") + "{\"Enable\":" + (all_new ? "false" : "true") +
         ",\"Description\":" + text("Regel " + std::to_string(i) + " für " + kNames[i % 12]) +
         ",\"Protocol\":" + text(i % 2 ? "TCP" : "UDP") +
         ",\"DestPort\":" + number(static_cast<std::uint64_t>(random.below(65536)));
    if (!(visit == 2 && i % 100 == 3)) d += ",\"Order\":" + number(i + 1);
    if (visit == 2 && i % 100 == 5) d += ",\"X_ZYXEL_Schedule\":" + text("always");
    d += "}";
  }
  d += "]}]},\"X_ZYXEL_SystemLog\":[";
  const int lines = visit == 2 ? hosts + hosts / 20 : hosts;
  for (int i = 0; i < lines; ++i) {
    d += std::string(i ? "," : "") + "{\"Time\":" + number(1700000000 + i * 7) +
         ",\"Level\":" + number(i % 8) + ",\"Text\":" +
         text("DHCP lease renewed for " + std::string(kNames[i % 12]) + " " + hex(random, 8)) + "}";
  }
  return d + "]}";
}

// A map of `members` counters, in order or reversed.
std::string wide_dump(int members, bool reversed) {
  std::string d = "{\"X_ZYXEL_Statistics\":{";
  for (int n = 0; n < members; ++n) {
    const int i = reversed ? members - 1 - n : n;
    d += std::string(n ? "," : "") + "\"Counter_" + std::to_string(i) +
         "\":" + std::to_string(reversed && i % 1000 == 0 ? i + 1 : i);
  }
  return d + "}}";
}

// The saved form (indented by two) of a compact dump.
std::string saved_form(std::string compact) {
  const cpe::DumpTree tree = cpe::read_dump_tree(std::move(compact));
  return cpe::write_json(tree.root());
}

// The number of hosts that makes a saved router dump of about `bytes`.
int hosts_for(std::size_t bytes) {
  const std::size_t sample = saved_form(router_dump(1000, 1)).size();
  return static_cast<int>(1000.0 * static_cast<double>(bytes) / static_cast<double>(sample));
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct ProcessFigures {
  double seconds = 0;
  std::size_t peak_bytes = 0;
  int status = -1;
  std::size_t output_bytes = 0;
};

// `argv` as a child process, its standard output to `output`: wall time, peak memory, status.
ProcessFigures run_process(std::vector<std::string> argv, const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  ProcessFigures figures;
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.peak_bytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  figures.output_bytes = fs::file_size(output);
  return figures;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cpe_diff_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

double mib(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

struct Work {
  double seconds = 0;
  std::size_t lines = 0;
  std::size_t line_bytes = 0;
};

// The diff's own work on two texts: both read into trees, the walk, every line made.
Work in_process(const std::string& before, const std::string& after) {
  const auto start = Clock::now();
  const cpe::DumpTree a = cpe::read_dump_tree(before);
  const cpe::DumpTree b = cpe::read_dump_tree(after);
  std::size_t count = 0;
  std::size_t bytes = 0;
  cpe::walk_dump_differences(a.root(), b.root(), cpe::DiffIgnore{},
                             [&](const cpe::DumpDifference& difference) {
                               bytes += cpe::difference_line(difference).size();
                               ++count;
                             });
  return {std::chrono::duration<double>(Clock::now() - start).count(), count, bytes};
}

struct Pair {
  std::string name;
  std::string file;  // before: FILE-before.json, after: FILE-after.json
  std::vector<std::string> options;
};

const std::vector<Pair>& pairs() {
  static const std::vector<Pair> kPairs = {
      {"two visits of a router, 10 MB each", "visits", {}},
      {"the same, leases left out", "visits", {"--ignore", "/Hosts/Host/*/LeaseTimeRemaining"}},
      {"the same, --format json", "visits", {"--format", "json"}},
      {"every value differs", "all-new", {}},
      {"a map of 380,000 members, reversed", "wide", {}},
  };
  return kPairs;
}

// The dumps of the whole-process figures, written by a process of their own: a child's peak
// memory counts the memory of the process that started it, which must stay small.
void write_dumps(const fs::path& folder) {
  const int hosts = hosts_for(10 * kMegabyte);
  const std::string first = saved_form(router_dump(hosts, 1));
  write_file(folder / "visits-before.json", first);
  write_file(folder / "visits-after.json", saved_form(router_dump(hosts, 2)));
  write_file(folder / "all-new-before.json", first);
  write_file(folder / "all-new-after.json", saved_form(router_dump(hosts, 0)));
  write_file(folder / "wide-before.json", saved_form(wide_dump(380000, false)));
  write_file(folder / "wide-after.json", saved_form(wide_dump(380000, true)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-dumps") {
    write_dumps(argv[2]);
    return 0;
  }
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const TempDir temp;
  bool goals_met = true;

  std::cout << "dump_diff: medians of " << repetitions << "\n\n";
  const ProcessFigures written = run_process(
      {fs::read_symlink("/proc/self/exe").string(), "--write-dumps", temp.path().string()},
      temp.path() / "written.txt");
  if (written.status != 0) throw std::runtime_error("the dumps could not be written");

  std::cout << "| dumps | sizes | lines out | wall | peak memory | goal (1 s, 4 x the files) |\n"
            << "|---|---|---|---|---|---|\n";
  for (const Pair& pair : pairs()) {
    const fs::path before = temp.path() / (pair.file + "-before.json");
    const fs::path after = temp.path() / (pair.file + "-after.json");
    std::vector<double> seconds;
    std::vector<double> peaks;
    for (int i = 0; i < repetitions; ++i) {
      std::vector<std::string> command{CPE_CONFIGURE, "diff", before.string(), after.string()};
      command.insert(command.end(), pair.options.begin(), pair.options.end());
      const ProcessFigures figures = run_process(command, temp.path() / "out.txt");
      if (figures.status != 1) {
        std::cerr << "dump_diff: FAILED: exit status " << figures.status << " for " << pair.name
                  << "\n";
        return 1;
      }
      seconds.push_back(figures.seconds);
      peaks.push_back(static_cast<double>(figures.peak_bytes));
    }
    std::size_t lines = 0;
    {
      std::ifstream out(temp.path() / "out.txt");
      for (std::string line; std::getline(out, line);) ++lines;
    }
    const std::size_t before_size = fs::file_size(before);
    const std::size_t after_size = fs::file_size(after);
    const double wall = median(seconds);
    const double peak = median(peaks);
    const double peak_ratio = peak / static_cast<double>(before_size + after_size);
    const bool met = wall <= 1.0 && peak_ratio <= 4.0;
    if (!met) goals_met = false;
    std::printf("| %s | %zu + %zu bytes | %zu | %.3f s | %.1f MiB, %.2f x the files | %s |\n",
                pair.name.c_str(), before_size, after_size, lines, wall,
                mib(static_cast<std::size_t>(peak)), peak_ratio, met ? "met" : "NOT MET");
  }

  // Linear: the diff's own work per MB, from 1.25 to 20 MB.
  std::cout << "\n| dumps (each) | the diff's own work | per MB of both | lines (bytes) |\n"
            << "|---|---|---|---|\n";
  std::vector<double> per_mb;
  for (const std::size_t size :
       {kMegabyte * 5 / 4, kMegabyte * 5 / 2, kMegabyte * 5, kMegabyte * 10, kMegabyte * 20}) {
    const int n = hosts_for(size);
    const std::string before = saved_form(router_dump(n, 1));
    const std::string after = saved_form(router_dump(n, 2));
    std::vector<double> samples;
    Work work;
    for (int i = 0; i < repetitions; ++i) {
      work = in_process(before, after);
      samples.push_back(work.seconds);
    }
    const double seconds = median(samples);
    const double megabytes = static_cast<double>(before.size() + after.size()) / 1e6;
    per_mb.push_back(seconds / megabytes);
    std::printf("| %.2f MB | %.1f ms | %.2f ms | %zu (%zu) |\n",
                static_cast<double>(before.size()) / 1e6, seconds * 1000,
                seconds * 1000 / megabytes, work.lines, work.line_bytes);
  }
  const double spread = per_mb.back() / per_mb.front();
  const bool linear = spread <= 1.5;
  if (!linear) goals_met = false;
  std::printf("\nper MB at 20 MB / at 1.25 MB: %.2f (goal at most 1.5: %s)\n", spread,
              linear ? "met" : "NOT MET");
  return goals_met ? 0 : 1;
}
