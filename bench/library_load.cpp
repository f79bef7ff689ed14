// What libssh and libcurl (with what they pull in: GnuTLS, Kerberos, LDAP, nghttp2, ...) cost a
// process at start, before it uses them: bench/library_probe built with nothing, libssh, libcurl
// and both, and the same over Qt Widgets with a QApplication (offscreen), as the operator window
// has them. Each sample is a fresh process timed from the spawn to its exit, with its peak memory
// from wait4; the probes take turns, so that a busy machine weighs on all alike. Prints the
// medians and what each set adds to the probe without it. No goal: the figures say what loading
// those stacks only when first needed could save the window's start-up.
//
// usage: library_load [SAMPLES]   (default 40 per probe)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  const char* name;
  const char* path;
  std::vector<double> ms, mib;
};

void sample(Probe& probe) {
  char* const args[] = {const_cast<char*>(probe.path), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, probe.path, nullptr, nullptr, args, environ);
  if (spawned != 0) throw std::runtime_error(std::string("spawn: ") + std::strerror(spawned));
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  const Clock::time_point end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(std::string(probe.name) + " did not exit 0");
  }
  probe.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  probe.mib.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);  // kilobytes on Linux
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print(const Probe& probe, const Probe* base) {
  const double ms = median(probe.ms);
  const double mib = median(probe.mib);
  std::printf("  %-22s %7.2f ms %7.1f MiB", probe.name, ms, mib);
  if (base) {
    std::printf("   adds %+6.2f ms %+6.1f MiB to %s", ms - median(base->ms),
                mib - median(base->mib), base->name);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/1);
  std::vector<Probe> probes = {
      {"nothing", PROBE_NONE, {}, {}},
      {"libssh", PROBE_SSH, {}, {}},
      {"libcurl", PROBE_CURL, {}, {}},
      {"libssh + libcurl", PROBE_SSH_CURL, {}, {}},
      {"Qt", PROBE_QT, {}, {}},
      {"Qt + libssh", PROBE_QT_SSH, {}, {}},
      {"Qt + libcurl", PROBE_QT_CURL, {}, {}},
      {"Qt + libssh + libcurl", PROBE_QT_SSH_CURL, {}, {}},
  };
  try {
    for (Probe& p : probes) sample(p);  // warms the file cache; not counted
    for (Probe& p : probes) p.ms.clear(), p.mib.clear();
    for (int i = 0; i < samples; ++i) {
      for (Probe& p : probes) sample(p);
    }
  } catch (const std::exception& e) {
    std::cerr << "library_load: " << e.what() << '\n';
    return 2;
  }
  std::printf(
      "library_load: a process that only loads the libraries, spawn to exit, median of %d\n",
      samples);
  print(probes[0], nullptr);
  for (int i = 1; i <= 3; ++i) print(probes[static_cast<std::size_t>(i)], &probes[0]);
  print(probes[4], nullptr);
  for (int i = 5; i <= 7; ++i) print(probes[static_cast<std::size_t>(i)], &probes[4]);
  return 0;
}
