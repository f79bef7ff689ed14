// Cost of one exec request over loopback against zyxel-emulator, for our SSH client (SshDevice),
// for a paramiko script (Debian's python3-paramiko under the system /usr/bin/python3) and for
// OpenSSH's `ssh` through a ControlMaster connection (a new process per command, the shell-script
// way). Prints the median per command and the ratios. Goal: ours at most a fifth of paramiko's
// and below OpenSSH's. Paramiko leaves Nagle's algorithm on, so each of its small requests waits
// for the peer's delayed acknowledgement; the figure with TCP_NODELAY set on its socket shows
// its cost without that wait.
//
// Each client is timed twice: back to back, and with its connection idle for 0.5 s before each
// command (the pause is not timed), as in a run, where the router's pacing comes between the
// commands. After the pause paramiko does not wait for a delayed acknowledgement, so the ratio
// to it is higher there; the goals are checked on both, the exit status follows the back-to-back
// figures, which the goals were set on.
//
// usage: exec_overhead [COUNT [IDLE_COUNT]]   (defaults 500 and 40; OpenSSH runs a fifth of
// COUNT back to back)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ssh/ssh_device.h"
#include "support/child_process.h"
#include "support/emulator_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using cpe::testing::Child;
using cpe::testing::EmulatorProcess;
using cpe::testing::kEmulatorPassword;
using cpe::testing::run_program;

constexpr const char* kCommand = "cfg firewall edit --Level High --enableDos 1";
const std::string kSuccess = "Operation succeeded\n";
constexpr auto kIdle = std::chrono::milliseconds(500);

double median_us(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double elapsed_us(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The pause before each command: none, or the connection left idle for kIdle.
enum class Pause { none, idle };

// Our client: one connection, `count` commands after a warm-up.
void ours(cpe::SshDevice& device, int count, Pause pause, std::vector<double>& samples) {
  for (int i = 0; i < 5; ++i) device.exec(kCommand);  // warm-up
  for (int i = 0; i < count; ++i) {
    if (pause == Pause::idle) std::this_thread::sleep_for(kIdle);
    const auto start = Clock::now();
    const std::string answer = device.exec(kCommand);
    samples.push_back(elapsed_us(start));
    if (answer != kSuccess) throw std::runtime_error("unexpected answer: " + answer);
  }
}

void paramiko(const std::string& port, int count, bool nodelay, Pause pause,
              std::vector<double>& samples) {
  // The script pauses before its warm-up commands too: one is enough there.
  const int kWarmUp = pause == Pause::idle ? 1 : 5;
  const std::string idle_seconds =
      pause == Pause::idle ? std::to_string(std::chrono::duration<double>(kIdle).count()) : "0";
  const auto result = run_program(
      {"/usr/bin/python3", PARAMIKO_SCRIPT, port, std::to_string(count + kWarmUp), kCommand,
       nodelay ? "nodelay" : "default", idle_seconds},
      {std::string("ZYXEL_EMULATOR_PASSWORD=") + kEmulatorPassword}, std::chrono::seconds(600));
  if (result.exit_code != 0) throw std::runtime_error("the paramiko script failed");
  std::istringstream lines(result.out);
  double value = 0;
  int index = 0;
  while (lines >> value) {
    if (index++ >= kWarmUp) samples.push_back(value);
  }
}

std::vector<std::string> ssh_options(const fs::path& control_path, const std::string& port) {
  return {"-F", "/dev/null",
          "-o", "StrictHostKeyChecking=no",
          "-o", "UserKnownHostsFile=/dev/null",
          "-o", "GlobalKnownHostsFile=/dev/null",
          "-o", "PubkeyAuthentication=no",
          "-o", "PreferredAuthentications=password",
          "-o", "LogLevel=ERROR",
          "-o", "ControlPath=" + control_path.string(),
          "-p", port};
}

// OpenSSH: a control master for the connection, then one `ssh` process per command.
class OpenSshMaster {
 public:
  explicit OpenSshMaster(const std::string& port) : port_(port) {
    std::string pattern = (fs::temp_directory_path() / "cpe_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    std::vector<std::string> master = {"sshpass", "-e", "ssh"};
    for (auto& o : ssh_options(control(), port)) master.push_back(o);
    for (const char* o : {"-o", "ControlMaster=yes", "-N", "root@127.0.0.1"}) master.push_back(o);
    master_ = std::make_unique<Child>(
        master, std::vector<std::string>{std::string("SSHPASS=") + kEmulatorPassword}, false);
    for (int i = 0; i < 500 && !fs::exists(control()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!fs::exists(control()))
      throw std::runtime_error("the OpenSSH control master did not start");
  }
  ~OpenSshMaster() {
    master_.reset();
    fs::remove_all(dir_);
  }

  void run(int count, Pause pause, std::vector<double>& samples) const {
    std::vector<std::string> client = {"ssh"};
    for (auto& o : ssh_options(control(), port_)) client.push_back(o);
    for (const char* o : {"-o", "ControlMaster=no", "-n", "root@127.0.0.1", kCommand}) {
      client.push_back(o);
    }
    for (int i = 0; i < count + 2; ++i) {
      if (pause == Pause::idle && i >= 2) std::this_thread::sleep_for(kIdle);
      const auto start = Clock::now();
      const auto result = run_program(client);
      const double us = elapsed_us(start);
      if (result.out != kSuccess) throw std::runtime_error("unexpected answer: " + result.out);
      if (i >= 2) samples.push_back(us);  // the first two are the warm-up
    }
  }

 private:
  fs::path control() const { return dir_ / "control"; }

  std::string port_;
  fs::path dir_;
  std::unique_ptr<Child> master_;
};

// One client's samples, back to back and after the idle pause.
struct Samples {
  std::vector<double> back_to_back, idle;
};

// Prints one way of timing (back to back, or after the pause) with its ratios; true when the
// goals hold.
bool print_figures(const char* title, const Samples& our, const Samples& plain,
                   const Samples& nodelay, const Samples& open, std::vector<double> Samples::*way) {
  const double our_us = median_us(our.*way);
  const double plain_us = median_us(plain.*way);
  const double nodelay_us = median_us(nodelay.*way);
  const double openssh_us = median_us(open.*way);
  std::printf("%s\n", title);
  std::printf("  ours (libssh SshDevice)      %9.1f us   (%zu commands)\n", our_us,
              (our.*way).size());
  std::printf("  paramiko                     %9.1f us   (%zu commands)\n", plain_us,
              (plain.*way).size());
  std::printf("  paramiko with TCP_NODELAY    %9.1f us   (%zu commands)\n", nodelay_us,
              (nodelay.*way).size());
  std::printf("  OpenSSH ssh + ControlMaster  %9.1f us   (%zu commands)\n", openssh_us,
              (open.*way).size());
  std::printf("  ours / paramiko                   %.4f   (goal <= 0.2)\n", our_us / plain_us);
  std::printf("  ours / paramiko with TCP_NODELAY  %.4f\n", our_us / nodelay_us);
  std::printf("  ours / OpenSSH                    %.4f   (goal < 1)\n", our_us / openssh_us);
  return our_us <= plain_us / 5 && our_us < openssh_us;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  const int idle_count = argc > 2 ? std::max(5, std::atoi(argv[2])) : 40;
  // The clients take turns in rounds, so that a busy machine weighs on all of them alike.
  constexpr int kRounds = 5;
  const int per_round = std::max(2, count / kRounds);
  const int openssh_per_round = std::max(4, per_round / 5);
  const int idle_per_round = std::max(1, idle_count / kRounds);
  try {
    EmulatorProcess emulator;
    auto device =
        cpe::SshDevice::connect("127.0.0.1", emulator.port(), "root", kEmulatorPassword, {});
    const OpenSshMaster openssh(emulator.port());
    Samples our, plain, nodelay, open;
    for (int round = 0; round < kRounds; ++round) {
      ours(*device, per_round, Pause::none, our.back_to_back);
      paramiko(emulator.port(), per_round, false, Pause::none, plain.back_to_back);
      paramiko(emulator.port(), per_round, true, Pause::none, nodelay.back_to_back);
      openssh.run(openssh_per_round, Pause::none, open.back_to_back);
      ours(*device, idle_per_round, Pause::idle, our.idle);
      paramiko(emulator.port(), idle_per_round, false, Pause::idle, plain.idle);
      paramiko(emulator.port(), idle_per_round, true, Pause::idle, nodelay.idle);
      openssh.run(idle_per_round, Pause::idle, open.idle);
    }
    const bool back_to_back_met =
        print_figures("exec request over loopback against zyxel-emulator, median per command", our,
                      plain, nodelay, open, &Samples::back_to_back);
    const bool idle_met = print_figures(
        "the same, each command after the connection was idle for 0.5 s (pause not timed)", our,
        plain, nodelay, open, &Samples::idle);
    const double our_idle = median_us(our.idle), our_busy = median_us(our.back_to_back);
    std::printf("  ours after the pause / ours back to back  %.2f\n", our_idle / our_busy);
    std::printf("  goal back to back %s; after the pause %s\n",
                back_to_back_met ? "met" : "NOT met", idle_met ? "met" : "NOT met");
    return back_to_back_met ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "exec_overhead: " << error.what() << "\n";
    return 2;
  }
}
