// Interoperability with OpenSSH on 127.0.0.1: OpenSSH's client against zyxel-emulator, and
// SshDevice against OpenSSH's server (sshd with its own configuration, host key and a forced
// command that answers like the router).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "emulator/router_emulator.h"
#include "ssh/ssh_device.h"
#include "support/child_process.h"
#include "support/emulator_process.h"
#include "support/loopback_port.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using cpe::testing::Child;
using cpe::testing::EmulatorProcess;
using cpe::testing::kEmulatorPassword;
using cpe::testing::run_program;

const std::string kSuccess(kOperationSucceeded);

std::vector<std::string> openssh_client(const std::string& port, const std::string& command) {
  return {"sshpass",
          "-e",
          "ssh",
          "-F",
          "/dev/null",
          "-n",
          "-o",
          "StrictHostKeyChecking=no",
          "-o",
          "UserKnownHostsFile=/dev/null",
          "-o",
          "GlobalKnownHostsFile=/dev/null",
          "-o",
          "PubkeyAuthentication=no",
          "-o",
          "PreferredAuthentications=password",
          "-o",
          "LogLevel=ERROR",
          "-p",
          port,
          "root@127.0.0.1",
          command};
}

// The "SHA256:..." token of `ssh-keygen -l` for a public key file or a keyscan file.
std::string openssh_fingerprint(const fs::path& key_file) {
  const auto result = run_program({"ssh-keygen", "-l", "-E", "sha256", "-f", key_file.string()});
  std::istringstream words(result.out);
  std::string bits;
  std::string fingerprint;
  words >> bits >> fingerprint;
  return fingerprint;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cpe_interop_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string random_password() {
  std::random_device random;
  std::string out;
  for (int i = 0; i < 24; ++i) out += "0123456789abcdefghijklmnopqrstuvwxyz"[random() % 36];
  return out;
}

// useradd, chpasswd and userdel lock the account files; tests running side by side may find
// them locked for a moment.
int run_account_tool(const std::vector<std::string>& argv) {
  int code = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    code = run_program(argv).exit_code;
    if (code == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return code;
}

void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

TEST(OpenSshClient, RunsCommandsAgainstTheEmulator) {
  EmulatorProcess emulator({"--model", "AX7501"});
  const std::vector<std::string> env = {std::string("SSHPASS=") + kEmulatorPassword};
  EmulatorOptions options;
  options.model = &model_row(kZyxelAX7501);
  RouterEmulator reference(options);

  const auto table = run_program(openssh_client(emulator.port(), "cfg wan get"), env);
  EXPECT_EQ(table.exit_code, 0);
  EXPECT_EQ(table.out, reference.answer("cfg wan get"));
  const auto edit = run_program(
      openssh_client(emulator.port(), "cfg wan add --Name IPTV --Enable 1 --Type ETH "), env);
  EXPECT_EQ(edit.out, kSuccess);
  const auto after = run_program(openssh_client(emulator.port(), "cfg wan get"), env);
  EXPECT_NE(after.out.find("IPTV"), std::string::npos) << after.out;

  const auto refused =
      run_program(openssh_client(emulator.port(), "cfg wan get"), {"SSHPASS=not-the-password"});
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_EQ(refused.out, "");
}

TEST(OpenSshClient, SeesTheSameHostKeyFingerprintAsSshDevice) {
  EmulatorProcess emulator;
  TempDir dir;
  const auto scan = run_program({"ssh-keyscan", "-p", emulator.port(), "127.0.0.1"});
  ASSERT_NE(scan.out.find("ssh-ed25519"), std::string::npos) << scan.out;
  write_file(dir.path() / "scanned", scan.out, fs::perms::owner_read | fs::perms::owner_write);
  const std::string theirs = openssh_fingerprint(dir.path() / "scanned");
  ASSERT_TRUE(theirs.starts_with("SHA256:")) << theirs;
  auto device = SshDevice::connect("127.0.0.1", emulator.port(), "root", kEmulatorPassword, {});
  EXPECT_EQ(device->host_key_fingerprint(), theirs);
}

// OpenSSH's sshd on a free loopback port, with a temporary login whose forced command answers
// like the router: "echo TEXT" answers TEXT, "flood-stderr" writes 900 kB (many channel windows,
// within the answer limit) to standard error before its answer, "flood-stderr-past-limit" 4 MB,
// anything else answers "Operation succeeded\n".
class OpenSshServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "sshd needs root here: it runs from a temporary login with a password, "
                      "which only root can add";
    }
    if (!fs::exists("/usr/sbin/sshd") || !fs::exists("/usr/sbin/useradd")) {
      GTEST_SKIP() << "OpenSSH's server (package openssh-server) is not installed";
    }
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    ASSERT_EQ(run_program({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "cpe-test", "-f",
                           (dir_.path() / "host_key").string()})
                  .exit_code,
              0);
    write_file(dir_.path() / "router.sh",
               "#!/bin/sh\n"
               "case \"$SSH_ORIGINAL_COMMAND\" in\n"
               "  'echo '*) printf '%s' \"${SSH_ORIGINAL_COMMAND#echo }\" ;;\n"
               "  flood-stderr) head -c 900000 /dev/zero | tr '\\000' e >&2\n"
               "                printf 'Operation succeeded\\n' ;;\n"
               "  flood-stderr-past-limit) head -c 4000000 /dev/zero | tr '\\000' e >&2\n"
               "                printf 'Operation succeeded\\n' ;;\n"
               "  *) printf 'Operation succeeded\\n' ;;\n"
               "esac\n",
               fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                   fs::perms::others_read | fs::perms::others_exec);

    user_ = "cpetest" + std::to_string(getpid());
    ASSERT_EQ(run_account_tool({"useradd", "-M", "-d", "/", "-s", "/bin/sh", user_}), 0);
    user_added_ = true;
    password_ = random_password();
    const fs::path secret = dir_.path() / "chpasswd";
    write_file(secret, user_ + ":" + password_ + "\n",
               fs::perms::owner_read | fs::perms::owner_write);
    const int set = run_account_tool({"sh", "-c", "chpasswd < \"$1\"", "sh", secret.string()});
    fs::remove(secret);
    ASSERT_EQ(set, 0) << "chpasswd failed";

    port_ = testing::free_loopback_port();
    const fs::path config = dir_.path() / "sshd_config";
    write_file(config,
               "Port " + port_ + "\n" + "ListenAddress 127.0.0.1\n" + "HostKey " +
                   (dir_.path() / "host_key").string() + "\n" + "PidFile " +
                   (dir_.path() / "sshd.pid").string() + "\n" +
                   "UsePAM no\n"
                   "PasswordAuthentication yes\n"
                   "KbdInteractiveAuthentication no\n"
                   "PubkeyAuthentication no\n"
                   "AuthorizedKeysFile none\n"
                   "PermitRootLogin no\n"
                   "AllowUsers " +
                   user_ + "\n" + "ForceCommand " + (dir_.path() / "router.sh").string() + "\n" +
                   "PermitTTY no\n"
                   "X11Forwarding no\n"
                   "AllowTcpForwarding no\n"
                   "StrictModes no\n"
                   "LogLevel ERROR\n",
               fs::perms::owner_read | fs::perms::owner_write);
    if (!fs::exists("/run/sshd")) fs::create_directories("/run/sshd");
    const auto check = run_program({"/usr/sbin/sshd", "-t", "-f", config.string()});
    ASSERT_EQ(check.exit_code, 0) << "sshd refused its configuration";
    sshd_ = std::make_unique<Child>(
        std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", config.string()},
        std::vector<std::string>{}, false, (dir_.path() / "sshd.log").string());
    for (int i = 0; i < 500 && !testing::accepts_connections(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(testing::accepts_connections(port_)) << "sshd does not listen on port " << port_;
  }

  void TearDown() override {
    if (sshd_) sshd_->stop();
    if (user_added_) run_account_tool({"userdel", user_});
  }

  std::unique_ptr<SshDevice> connect(SshOptions options = {}) {
    return SshDevice::connect("127.0.0.1", port_, user_, password_, options);
  }

  TempDir dir_;
  std::string user_;
  bool user_added_ = false;
  std::string password_;
  std::string port_;
  std::unique_ptr<Child> sshd_;
};

TEST_F(OpenSshServer, SshDeviceRunsCommandsAndSeesOpenSshsFingerprint) {
  auto device = connect();
  EXPECT_EQ(device->host_key_fingerprint(), openssh_fingerprint(dir_.path() / "host_key.pub"));
  EXPECT_EQ(device->exec("cfg firewall edit --Level High"), kSuccess);
  // The command reaches the server byte for byte, blanks and non-ASCII text included.
  const std::string text = "cfg sip_sp edit --ProfName Büro  SIP – 1 ";
  EXPECT_EQ(device->exec("echo " + text), text);
  device->exec_detached("sys atcr reboot -f > /dev/null 2>&1 &");
  EXPECT_EQ(device->exec("cfg wan get"), kSuccess);
  device->close();
  EXPECT_THROW(device->exec("cfg wan get"), DeviceError);
}

TEST_F(OpenSshServer, StandardErrorIsDrainedSoItNeverBlocksTheAnswer) {
  SshOptions options;
  options.answer_timeout_s = 30;
  auto device = connect(options);
  EXPECT_EQ(device->exec("flood-stderr"), kSuccess);
  EXPECT_EQ(device->exec("echo still here"), "still here");
}

TEST_F(OpenSshServer, StandardErrorPastTheAnswerLimitAbandonsTheRequest) {
  SshOptions options;
  options.answer_timeout_s = 30;
  auto device = connect(options);
  try {
    device->exec("flood-stderr-past-limit");
    FAIL() << "4 MB of error output were taken";
  } catch (const DeviceError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the router's error output to flood-stderr-past-limit exceeded 1 MiB");
  }
}

TEST_F(OpenSshServer, AWrongPasswordIsAConnectErrorWithoutThePassword) {
  const std::string wrong = password_ + "x";
  try {
    SshDevice::connect("127.0.0.1", port_, user_, wrong, {});
    FAIL() << "sshd accepted a wrong password";
  } catch (const ConnectError& error) {
    const std::string text = error.what();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find(password_), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace cpe
