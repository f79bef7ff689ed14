// Cost of one exec request over loopback against zyxel-emulator, for our SSH client (SshDevice),
// for a paramiko script (Debian's python3-paramiko under the system /usr/bin/python3) and for
// OpenSSH's `ssh` through a ControlMaster connection (a new process per command, the shell-script
// way). Prints the median per command and the ratios. Goal: ours at most a fifth of paramiko's
// and below OpenSSH's. Paramiko leaves Nagle's algorithm on, so each of its small requests waits
// for the peer's delayed acknowledgement; the figure with TCP_NODELAY set on its socket shows
// its cost without that wait.
//
// usage: exec_overhead [COUNT]   (default 500; OpenSSH runs a fifth of that)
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

double median_us(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double elapsed_us(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Our client: one connection, `count` commands after a warm-up.
void ours(cpe::SshDevice& device, int count, std::vector<double>& samples) {
  for (int i = 0; i < 5; ++i) device.exec(kCommand);  // warm-up
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    const std::string answer = device.exec(kCommand);
    samples.push_back(elapsed_us(start));
    if (answer != kSuccess) throw std::runtime_error("unexpected answer: " + answer);
  }
}

void paramiko(const std::string& port, int count, bool nodelay, std::vector<double>& samples) {
  constexpr int kWarmUp = 5;
  const auto result = run_program(
      {"/usr/bin/python3", PARAMIKO_SCRIPT, port, std::to_string(count + kWarmUp), kCommand,
       nodelay ? "nodelay" : "default"},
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

  void run(int count, std::vector<double>& samples) const {
    std::vector<std::string> client = {"ssh"};
    for (auto& o : ssh_options(control(), port_)) client.push_back(o);
    for (const char* o : {"-o", "ControlMaster=no", "-n", "root@127.0.0.1", kCommand}) {
      client.push_back(o);
    }
    for (int i = 0; i < count + 2; ++i) {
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

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  // The clients take turns in rounds, so that a busy machine weighs on all of them alike.
  constexpr int kRounds = 5;
  const int per_round = std::max(2, count / kRounds);
  const int openssh_per_round = std::max(4, per_round / 5);
  try {
    EmulatorProcess emulator;
    auto device =
        cpe::SshDevice::connect("127.0.0.1", emulator.port(), "root", kEmulatorPassword, {});
    const OpenSshMaster openssh(emulator.port());
    std::vector<double> our, plain, nodelay, open;
    for (int round = 0; round < kRounds; ++round) {
      ours(*device, per_round, our);
      paramiko(emulator.port(), per_round, false, plain);
      paramiko(emulator.port(), per_round, true, nodelay);
      openssh.run(openssh_per_round, open);
    }
    const double our_us = median_us(our);
    const double plain_us = median_us(plain);
    const double nodelay_us = median_us(nodelay);
    const double openssh_us = median_us(open);
    std::printf("exec request over loopback against zyxel-emulator, median per command\n");
    std::printf("  ours (libssh SshDevice)      %9.1f us   (%zu commands)\n", our_us, our.size());
    std::printf("  paramiko                     %9.1f us   (%zu commands)\n", plain_us,
                plain.size());
    std::printf("  paramiko with TCP_NODELAY    %9.1f us   (%zu commands)\n", nodelay_us,
                nodelay.size());
    std::printf("  OpenSSH ssh + ControlMaster  %9.1f us   (%zu commands)\n", openssh_us,
                open.size());
    std::printf("  ours / paramiko                   %.4f   (goal <= 0.2)\n", our_us / plain_us);
    std::printf("  ours / paramiko with TCP_NODELAY  %.4f\n", our_us / nodelay_us);
    std::printf("  ours / OpenSSH                    %.4f   (goal < 1)\n", our_us / openssh_us);
    const bool met = our_us <= plain_us / 5 && our_us < openssh_us;
    std::printf("  goal %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "exec_overhead: " << error.what() << "\n";
    return 2;
  }
}
