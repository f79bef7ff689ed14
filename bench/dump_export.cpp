// Cost of the dump export's own work: reading the router's answer, taking out the Wi-Fi names and
// keys and the login groups' passwords, and writing the saved form (parse_romd_dump, clean_wifi,
// clean_login_groups, write_json, the tree freed), against the same steps in Python's json module
// (bench/dump_export.py under the system /usr/bin/python3) and, where rapidjson-dev is installed,
// RapidJSON (parse, the same cleaning, its PrettyWriter: a floor of what a fast JSON library
// costs; its layout differs from the saved form in small ways). The dumps are made here from a
// fixed seed, so every run reads the same text:
// - a router dump of about 10 MB (goal: at most 0.10 of Python's time, 1.5 of RapidJSON's);
// - a map of 100,000 members (goal: at most 50 ms);
// - 512 levels of nesting (the deepest that reads) and 100,000 (refused at once);
// - a router dump of about 100 MB through `cpe-configure preview --romd FILE --save PATH` in a
//   process of its own (goal: peak memory at most 3 times the dump's size).
// - hostile shapes through the same preview, each against its goal of a peak memory of at most 4
//   times the dump's size plus 64 MiB: 509 levels of lists around zeros, a flat list of zeros, a
//   wide map, a map of the shortest distinct keys, a list of small maps, long texts, and shapes
//   past the count of 4,000,000 values that once bounded them (the memory the reader counts
//   decides now: each is saved or refused, within the goal either way);
// - 100,000 keys with a counter in the middle (Device.Hosts.Host.000123.IPAddress) against the
//   same keys with it at the end, the whole preview's wall time (goal: at most twice).
// Checks that our saved forms and Python's are the same bytes, then prints every figure with its
// ratio.
//
// usage: dump_export [REPETITIONS]   (default 5)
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
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/router_dump_text.h"
#include "core/json_writer.h"
#include "core/romd_dump.h"
#include "support/child_process.h"

#if __has_include(<rapidjson/document.h>)
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#define DUMP_EXPORT_HAS_RAPIDJSON 1
#endif

namespace {

namespace fs = std::filesystem;
using cpe::bench::device_info;
using cpe::bench::hex;
using cpe::bench::Json;
using cpe::bench::kLogTexts;
using cpe::bench::login_cfg;
using cpe::bench::mac;
using cpe::bench::make_answer;
using cpe::bench::measure;
using cpe::bench::name;
using cpe::bench::Random;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRouterDumpBytes = 10u * 1000u * 1000u;
constexpr std::size_t kLargeDumpBytes = 100u * 1000u * 1000u;
constexpr int kWideMembers = 100000;

// A dump whose "X_ZYXEL_Statistics" map has `members` members of every kind, texts with escapes,
// and a login group with passwords among them.
std::string make_wide_answer(int members) {
  Random random;
  Json wide;
  for (int i = 0; i < members; ++i) {
    const std::string key = "Counter_" + std::to_string(i) + "_" + hex(random, 6);
    switch (i % 5) {
      case 0:
        wide[key] = random.next() >> 16;
        break;
      case 1:
        wide[key] = name(random) + " \"" + random.pick(kLogTexts) + "\"";
        break;
      case 2:
        wide[key] = measure(random);
        break;
      case 3:
        wide[key] = Json{{"Enable", random.chance(50)}, {"Password", hex(random, 8)}};
        break;
      default:
        wide[key] = Json::array({random.below(100), mac(random)});
    }
  }
  Json dump;
  dump["DeviceInfo"] = device_info();
  dump["X_ZYXEL_Statistics"] = wide;
  dump["X_ZYXEL_LoginCfg"] = login_cfg(random, 4);
  return dump.dump(4);
}

// A dump nested `levels` deep in all (the outermost map counts 1): lists and maps taking turns
// below "X_ZYXEL_LoginCfg", "LogGp", as in the answer that once overflowed the stack.
std::string make_deep_answer(int levels) {
  std::string text = "{\"X_ZYXEL_LoginCfg\":{\"LogGp\":[";
  std::string closers;
  for (int level = 4; level <= levels; ++level) {
    if (level % 2 == 0) {
      text += "{\"Password\":\"x\",\"Level\":";
      closers += '}';
    } else {
      text += '[';
      closers += ']';
    }
  }
  text += '0';
  text.append(closers.rbegin(), closers.rend());
  return text + "]}}";
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where two saved forms part: byte offset and line, and a little of each side.
void report_difference(const std::string& ours, const std::string& python) {
  const auto [a, b] = std::mismatch(ours.begin(), ours.end(), python.begin(), python.end());
  const std::size_t at = static_cast<std::size_t>(a - ours.begin());
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(ours.begin(), a, '\n'));
  const std::size_t from = at >= 40 ? at - 40 : 0;
  std::cerr << "dump_export: FAILED: the saved forms differ (ours " << ours.size()
            << " bytes, Python's " << python.size() << ") from byte " << at << ", line " << line
            << "\n  ours:   ..." << ours.substr(from, 80) << "\n  Python: ..."
            << python.substr(from, 80) << "\n";
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cpe_dump_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Timing {
  double median_s = 0;
  std::string saved;
};

// Our export of `answer`, `repetitions` times: the answer arrives as a string of its own (copied
// outside the timed part), the tree is freed inside it, as Python's is.
Timing time_ours(const std::string& answer, int repetitions) {
  std::vector<double> samples;
  Timing timing;
  for (int i = 0; i < repetitions; ++i) {
    std::string received = answer;
    const auto start = Clock::now();
    {
      cpe::DumpTree dump = cpe::parse_romd_dump(std::move(received));
      cpe::clean_wifi(dump);
      cpe::clean_login_groups(dump);
      timing.saved = cpe::write_json(dump.root(), cpe::kPlatformLineEnd);
    }
    samples.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  timing.median_s = median(samples);
  return timing;
}

// How long our export takes to refuse `answer` (median); fails when it does not refuse it.
double time_refusal(const std::string& answer, int repetitions) {
  std::vector<double> samples;
  for (int i = 0; i < repetitions; ++i) {
    std::string received = answer;
    const auto start = Clock::now();
    try {
      cpe::parse_romd_dump(std::move(received));
      throw std::runtime_error("a dump nested too deeply was read");
    } catch (const cpe::DumpFormatError&) {
      samples.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  return median(samples);
}

Timing time_python(const fs::path& dir, const std::string& answer, int repetitions) {
  const fs::path input = dir / "romd.json";
  const fs::path output = dir / "python.json";
  std::ofstream(input, std::ios::binary) << answer;
  const auto result =
      cpe::testing::run_program({"/usr/bin/python3", DUMP_EXPORT_SCRIPT, input.string(),
                                 output.string(), std::to_string(repetitions)},
                                {}, std::chrono::seconds(900));
  if (result.exit_code != 0) throw std::runtime_error("the Python script failed");
  std::vector<double> samples;
  std::istringstream lines(result.out);
  for (double value = 0; lines >> value;) samples.push_back(value);
  if (samples.size() != static_cast<std::size_t>(repetitions)) {
    throw std::runtime_error("the Python script printed " + std::to_string(samples.size()) +
                             " timings, not " + std::to_string(repetitions));
  }
  return {median(samples), read_file(output)};
}

#ifdef DUMP_EXPORT_HAS_RAPIDJSON
using RapidValue = rapidjson::Value;

void rapid_remove(RapidValue& map, const char* key) {
  if (!map.IsObject()) return;
  const auto member = map.FindMember(key);
  if (member != map.MemberEnd()) map.EraseMember(member);
}

void rapid_popkeys(RapidValue& data) {
  static constexpr const char* kKeys[] = {"Password", "DefaultPassword", "DefaultGuiPassword",
                                          "shadow", "smbpasswd"};
  std::vector<RapidValue*> pending{&data};
  while (!pending.empty()) {
    RapidValue& value = *pending.back();
    pending.pop_back();
    if (value.IsObject()) {
      for (const char* key : kKeys) rapid_remove(value, key);
      for (auto& member : value.GetObject()) pending.push_back(&member.value);
    } else if (value.IsArray()) {
      for (auto& element : value.GetArray()) pending.push_back(&element);
    }
  }
}

// The floor: RapidJSON's parse (kept in member order), the same cleaning on its tree, its
// PrettyWriter with two blanks of indent.
double time_rapidjson(const std::string& answer, int repetitions) {
  std::vector<double> samples;
  for (int i = 0; i < repetitions; ++i) {
    std::string received = answer;
    const auto start = Clock::now();
    {
      rapidjson::Document dump;
      dump.Parse<rapidjson::kParseFullPrecisionFlag>(received.data(), received.size());
      if (dump.HasParseError()) throw std::runtime_error("RapidJSON could not read the dump");
      auto& allocator = dump.GetAllocator();
      if (dump.HasMember("WiFi")) {
        RapidValue& wifi = dump["WiFi"];
        if (wifi.HasMember("SSID")) {
          for (auto& ssid : wifi["SSID"].GetArray()) {
            if (ssid.HasMember("SSID")) {
              ssid["SSID"].SetString("", allocator);
            } else {
              ssid.AddMember("SSID", "", allocator);
            }
          }
        }
        if (wifi.HasMember("AccessPoint")) {
          for (auto& point : wifi["AccessPoint"].GetArray()) {
            if (!point.HasMember("Security")) continue;
            for (const char* key : {"PreSharedKey", "WEPKey", "KeyPassphrase"}) {
              rapid_remove(point["Security"], key);
            }
          }
        }
      }
      if (dump.HasMember("X_ZYXEL_LoginCfg") && dump["X_ZYXEL_LoginCfg"].HasMember("LogGp")) {
        rapid_popkeys(dump["X_ZYXEL_LoginCfg"]["LogGp"]);
      }
      rapidjson::StringBuffer buffer;
      rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
      writer.SetIndent(' ', 2);
      dump.Accept(writer);
      if (buffer.GetSize() == 0) throw std::runtime_error("RapidJSON wrote nothing");
    }
    samples.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return median(samples);
}
#endif

// Dumps of the shapes a hostile router would send, each a map at its top.
std::string zeros_in_lists(int levels, std::size_t zeros) {
  std::string dump = "{\"a\":" + std::string(static_cast<std::size_t>(levels), '[');
  for (std::size_t i = 0; i < zeros; ++i) dump += i ? ",0" : "0";
  return dump + std::string(static_cast<std::size_t>(levels), ']') + "}";
}

std::string repeated_in_list(const std::string& item, std::size_t count) {
  std::string dump = "{\"a\":[";
  for (std::size_t i = 0; i < count; ++i) dump += (i ? "," : "") + item;
  return dump + "]}";
}

// Keys of one to four letters and digits, as short as distinct keys can be (without "W", so that
// none is "WiFi", which the cleaning wants to be a map).
std::string shortest_keys(std::size_t count) {
  static constexpr std::string_view kChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVXYZ0123456789";
  std::string dump = "{";
  std::size_t made = 0;
  for (std::size_t length = 1; made < count; ++length) {
    std::vector<std::size_t> digits(length, 0);
    while (made < count) {
      std::string key;
      for (const std::size_t d : digits) key += kChars[d];
      dump += (made ? ",\"" : "\"") + key + "\":0";
      ++made;
      std::size_t i = 0;
      while (i < length && ++digits[i] == kChars.size()) digits[i++] = 0;
      if (i == length) break;
    }
  }
  return dump + "}";
}

std::string host_keys(int count, bool counter_in_the_middle) {
  std::string dump = "{";
  char key[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key,
                  counter_in_the_middle ? "Device.Hosts.Host.%06d.IPAddress"
                                        : "Device.Hosts.Host.IPAddress.%06d",
                  i);
    dump += (i ? ",\"" : "\"") + std::string(key) + "\":" + std::to_string(i);
  }
  return dump + "}";
}

// Peak resident memory (bytes) of `argv` run to its end with its output thrown away. Only right
// when called from a small process: a child counts its parent's peak up to its exec, so the
// benchmark asks a fresh copy of itself (--peak-memory) to do this.
std::size_t peak_memory_of(std::vector<std::string> argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  // 0: saved; 1: the preview failed, as it does for a dump it refuses.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    throw std::runtime_error(argv[0] + " failed (status " + std::to_string(status) + ")");
  }
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

bool same_or_report(const std::string& what, const std::string& ours, const std::string& python) {
  if (ours == python) return true;
  std::cerr << what << ": ";
  report_difference(ours, python);
  return false;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc > 2 && std::string_view(argv[1]) == "--peak-memory") {
      std::printf("%zu\n", peak_memory_of(std::vector<std::string>(argv + 2, argv + argc)));
      return 0;
    }
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TempDir dir;
    bool all_met = true;

    // The router dump of 10 MB.
    const std::string answer = make_answer(kRouterDumpBytes);
    const Timing ours = time_ours(answer, repetitions);
    const Timing python = time_python(dir.path(), answer, repetitions);
    if (!same_or_report("router dump", ours.saved, python.saved)) return 1;
    std::printf("dump export: parse, clean Wi-Fi and login groups, write, free (median of %d)\n",
                repetitions);
    std::printf("router dump, %zu bytes in, %zu out; saved forms byte-identical with Python's\n",
                answer.size(), ours.saved.size());
    const double python_ratio = ours.median_s / python.median_s;
    std::printf("  ours                        %8.1f ms\n", ours.median_s * 1e3);
    std::printf(
        "  Python json                 %8.1f ms   ours / Python    %.3f (goal <= 0.10): %s\n",
        python.median_s * 1e3, python_ratio, verdict(python_ratio <= 0.10));
    all_met = all_met && python_ratio <= 0.10;
#ifdef DUMP_EXPORT_HAS_RAPIDJSON
    const double rapid_s = time_rapidjson(answer, repetitions);
    const double rapid_ratio = ours.median_s / rapid_s;
    std::printf(
        "  RapidJSON (PrettyWriter)    %8.1f ms   ours / RapidJSON %.3f (goal <= 1.5): %s\n",
        rapid_s * 1e3, rapid_ratio, verdict(rapid_ratio <= 1.5));
    all_met = all_met && rapid_ratio <= 1.5;
#else
    std::printf("  RapidJSON: not measured (rapidjson-dev is not installed)\n");
#endif
    {
      // The floor of memory bandwidth: copying the answer in and the saved form out.
      std::vector<double> copies;
      for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        std::string in = answer;
        std::string out = ours.saved;
        copies.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (in.size() + out.size() == 0) return 1;
      }
      const double copy_s = median(copies);
      std::printf("  copying the answer and the saved form %6.1f ms   ours / copying %.1f\n",
                  copy_s * 1e3, ours.median_s / copy_s);
    }

    // One map of 100,000 members.
    const std::string wide = make_wide_answer(kWideMembers);
    const Timing wide_ours = time_ours(wide, repetitions);
    const Timing wide_python = time_python(dir.path(), wide, repetitions);
    if (!same_or_report("wide map", wide_ours.saved, wide_python.saved)) return 1;
    std::printf("a map of %d members, %zu bytes; saved forms byte-identical with Python's\n",
                kWideMembers, wide.size());
    std::printf("  ours                        %8.1f ms   (goal <= 50 ms): %s\n",
                wide_ours.median_s * 1e3, verdict(wide_ours.median_s <= 0.050));
    std::printf("  Python json                 %8.1f ms   ours / Python    %.3f\n",
                wide_python.median_s * 1e3, wide_ours.median_s / wide_python.median_s);
    all_met = all_met && wide_ours.median_s <= 0.050;

    // Nesting: the deepest dump that reads, and one far beyond it.
    const std::string deep = make_deep_answer(512);
    const Timing deep_ours = time_ours(deep, repetitions);
    const Timing deep_python = time_python(dir.path(), deep, repetitions);
    if (!same_or_report("512 levels", deep_ours.saved, deep_python.saved)) return 1;
    std::printf("512 levels of nesting, %zu bytes in, %zu out; byte-identical with Python's\n",
                deep.size(), deep_ours.saved.size());
    std::printf("  ours                        %8.3f ms   ours / Python    %.3f\n",
                deep_ours.median_s * 1e3, deep_ours.median_s / deep_python.median_s);
    const std::string deeper = make_deep_answer(100000);
    const double refusal_s = time_refusal(deeper, repetitions);
    std::printf(
        "100,000 levels, %zu bytes: refused (\"nested deeper than 512 levels\") in %.3f ms\n",
        deeper.size(), refusal_s * 1e3);

    // Peak memory of a whole preview with a 100 MB dump, saved.
    {
      const std::string large = make_answer(kLargeDumpBytes);
      const fs::path input = dir.path() / "large.json";
      const fs::path saved = dir.path() / "large.saved.json";
      std::ofstream(input, std::ios::binary) << large;
      const auto measured =
          cpe::testing::run_program({fs::read_symlink("/proc/self/exe").string(), "--peak-memory",
                                     CPE_CONFIGURE, "preview", "--practice", "V4", "--device",
                                     "AX7501", "--sheet", CPE_EXAMPLES_DIR "/best-practice-v4.csv",
                                     "--romd", input.string(), "--save", saved.string()},
                                    {}, std::chrono::seconds(300));
      if (measured.exit_code != 0) throw std::runtime_error("the preview failed");
      const std::size_t peak = std::stoull(measured.out);
      if (!fs::exists(saved)) throw std::runtime_error("the preview saved no file");
      const double ratio = static_cast<double>(peak) / static_cast<double>(large.size());
      std::printf("cpe-configure preview --romd (%zu bytes) --save (%ju bytes)\n", large.size(),
                  static_cast<std::uintmax_t>(fs::file_size(saved)));
      std::printf("  peak memory %8.1f MB         peak / dump size %.2f (goal <= 3): %s\n",
                  static_cast<double>(peak) / 1e6, ratio, verdict(ratio <= 3));
      all_met = all_met && ratio <= 3;
    }
    // Hostile shapes through the whole preview: peak memory against 4 times the size + 64 MiB.
    {
      const auto preview = [&](const std::string& dump, const std::string& name) {
        const fs::path input = dir.path() / (name + ".json");
        const fs::path saved = dir.path() / (name + ".saved.json");
        std::ofstream(input, std::ios::binary) << dump;
        return std::vector<std::string>{
            CPE_CONFIGURE, "preview",      "--practice", "V4",
            "--device",    "AX7501",       "--sheet",    CPE_EXAMPLES_DIR "/best-practice-v4.csv",
            "--romd",      input.string(), "--save",     saved.string()};
      };
      struct Shape {
        const char* name;
        std::string dump;
      };
      const std::vector<Shape> shapes = {
          {"509 levels of lists around 250,000 zeros", zeros_in_lists(509, 250'000)},
          {"a flat list of 3,999,998 zeros", zeros_in_lists(1, 3'999'998)},
          {"a map of 3,999,990 keys k0 ...",
           [] {
             std::string dump = "{";
             for (int i = 0; i < 3'999'990; ++i) {
               dump += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
             }
             return dump + "}";
           }()},
          {"a map of 3,999,990 keys of 1 to 4 characters", shortest_keys(3'999'990)},
          {"a list of 1,999,990 maps {\"a\":0}", repeated_in_list("{\"a\":0}", 1'999'990)},
          {"a list of 1,999,990 lists [0]", repeated_in_list("[0]", 1'999'990)},
          {"1,000 texts of 100,000 bytes",
           repeated_in_list("\"" + std::string(100'000, 'x') + "\"", 1'000)},
          // Past the count of values once allowed: what the memory bound now decides.
          {"a flat list of 8,000,000 zeros", zeros_in_lists(1, 8'000'000)},
          {"a map of 6,000,000 keys k0 ...",
           [] {
             std::string dump = "{";
             for (int i = 0; i < 6'000'000; ++i) {
               dump += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
             }
             return dump + "}";
           }()},
          {"a list of 4,000,000 maps {\"a\":0}", repeated_in_list("{\"a\":0}", 4'000'000)},
          {"a router dump of 100 MB without indent",
           [] {
             int scale = 1000;
             std::string text = cpe::bench::make_dump(scale).dump();
             scale = static_cast<int>(scale * 100e6 / static_cast<double>(text.size())) + 1;
             return cpe::bench::make_dump(scale).dump();
           }()},
      };
      std::printf("hostile shapes, cpe-configure preview --romd FILE --save PATH, peak memory\n");
      for (const Shape& shape : shapes) {
        std::vector<std::string> argv = {fs::read_symlink("/proc/self/exe").string(),
                                         "--peak-memory"};
        const std::vector<std::string> run = preview(shape.dump, "shape");
        argv.insert(argv.end(), run.begin(), run.end());
        const fs::path saved = dir.path() / "shape.saved.json";
        fs::remove(saved);
        const auto measured = cpe::testing::run_program(argv, {}, std::chrono::seconds(300));
        if (measured.exit_code != 0) throw std::runtime_error(std::string(shape.name) + " failed");
        const std::size_t peak = std::stoull(measured.out);
        const double goal = 4.0 * static_cast<double>(shape.dump.size()) + 64.0 * 1024 * 1024;
        std::printf("  %-48s %11zu bytes  %-7s peak %7.1f MB  goal %7.1f MB: %s\n", shape.name,
                    shape.dump.size(), fs::exists(saved) ? "saved" : "refused",
                    static_cast<double>(peak) / 1e6, goal / 1e6,
                    verdict(static_cast<double>(peak) <= goal));
        all_met = all_met && static_cast<double>(peak) <= goal;
      }

      // Keys that share their length and their ends, against the same keys ending differently.
      const auto wall = [&](const std::string& dump, const std::string& name) {
        const std::vector<std::string> run = preview(dump, name);
        std::vector<double> samples;
        for (int i = 0; i < repetitions; ++i) {
          const auto start = Clock::now();
          const auto result = cpe::testing::run_program(run, {}, std::chrono::seconds(300));
          if (result.exit_code != 0) throw std::runtime_error(name + " failed");
          samples.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        return median(samples);
      };
      const double middle = wall(host_keys(100'000, true), "middle");
      const double end = wall(host_keys(100'000, false), "end");
      std::printf(
          "100,000 keys Device.Hosts.Host.000123.IPAddress, whole preview %8.1f ms; counter at "
          "the end %8.1f ms; ratio %.2f (goal <= 2): %s\n",
          middle * 1e3, end * 1e3, middle / end, verdict(middle <= 2 * end));
      all_met = all_met && middle <= 2 * end;
    }
    std::printf("goals: %s\n", all_met ? "all met" : "NOT ALL MET");
    return all_met ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "dump_export: " << error.what() << "\n";
    return 1;
  }
}
