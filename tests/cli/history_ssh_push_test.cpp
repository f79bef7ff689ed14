// `cpe-configure history push` over ssh:// to OpenSSH's server on a loopback port, as a shop's
// server takes it: the SSH agent's key signs in, the server's host key is checked against the
// technician's known_hosts (unknown and changed keys refuse the push), and a refused push leaves
// the server as it was.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "history/history_store.h"
#include "support/child_process.h"
#include "support/cli_folder.h"
#include "support/history_repository.h"
#include "support/history_runs.h"
#include "support/loopback_port.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// "TYPE BASE64" of an OpenSSH public key file.
std::string key_of(const fs::path& public_key) {
  const std::string line = testing::read_whole_file(public_key);
  return line.substr(0, line.find(' ', line.find(' ') + 1));
}

// An sshd of the test's own on 127.0.0.1 that signs in with one key only (the `authorized` key)
// and runs git's receive-pack for the bare repository `server.git` in the test's folder; an SSH
// agent of its own; the technician's home with a known_hosts; and a history of two runs.
class HistorySshPush : public testing::CliFolder {
 protected:
  HistorySshPush() : CliFolder("cpe_history_ssh_") {}

  void SetUp() override {
    CliFolder::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "the test's sshd signs in as root, so it runs as root";
    for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh-agent", "/usr/bin/ssh-add",
                                "/usr/bin/git-receive-pack"}) {
      if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
    }
    for (const char* key : {"host_key", "authorized", "other"}) {
      ASSERT_EQ(testing::run_program({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C",
                                      "cpe-test", "-f", (dir / key).string()})
                    .exit_code,
                0);
    }
    testing::make_bare_repository(server());
    write_text(dir / "authorized_keys", testing::read_whole_file(dir / "authorized.pub"));
    port_ = testing::free_loopback_port();
    const fs::path config = dir / "sshd_config";
    write_text(config, "Port " + port_ +
                           "\n"
                           "ListenAddress 127.0.0.1\n"
                           "HostKey " +
                           (dir / "host_key").string() + "\nPidFile " +
                           (dir / "sshd.pid").string() +
                           "\n"
                           "UsePAM no\n"
                           "PasswordAuthentication no\n"
                           "KbdInteractiveAuthentication no\n"
                           "PubkeyAuthentication yes\n"
                           "AuthorizedKeysFile " +
                           (dir / "authorized_keys").string() +
                           "\n"
                           "PermitRootLogin prohibit-password\n"
                           "AllowUsers root\n"
                           "PermitTTY no\n"
                           "X11Forwarding no\n"
                           "AllowTcpForwarding no\n"
                           "StrictModes no\n"
                           "LogLevel ERROR\n");
    if (!fs::exists("/run/sshd")) fs::create_directories("/run/sshd");
    ASSERT_EQ(testing::run_program({"/usr/sbin/sshd", "-t", "-f", config.string()}).exit_code, 0)
        << "sshd refused its configuration";
    sshd_ = std::make_unique<testing::Child>(
        std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", config.string()},
        std::vector<std::string>{}, false, (dir / "sshd.log").string());
    std::string agent_dir = (fs::temp_directory_path() / "cpe-agent.XXXXXX").string();
    ASSERT_NE(mkdtemp(agent_dir.data()), nullptr);
    agent_dir_ = agent_dir;
    agent_ = std::make_unique<testing::Child>(
        // Its lines for a shell go nowhere: the pipe Child gives it is closed at once.
        std::vector<std::string>{"sh", "-c", "exec ssh-agent -D -a \"$1\" > /dev/null", "sh",
                                 agent_socket().string()},
        std::vector<std::string>{}, false, (dir / "agent.log").string());
    for (int i = 0; i < 500 && !(testing::accepts_connections(port_) && agent_answers()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(testing::accepts_connections(port_)) << "sshd does not listen on port " << port_;
    ASSERT_TRUE(agent_answers()) << "ssh-agent did not start";

    fs::create_directories(dir / "home" / ".ssh");
    std::ofstream(dir / "settings.json")
        << R"({"history_dir": "history", "history_remote": ")" + remote_url() + R"("})";
    HistoryStore store = HistoryStore::open_or_create(dir / "history");
    for (unsigned i = 1; i <= 2; ++i) {
      RunRecord run = testing::sample_run("laptop-7", i, testing::utc(2024, 6, 3, 9, i));
      store.commit(std::span(&run, 1));
    }
  }

  void TearDown() override {
    if (agent_) agent_->stop();
    if (sshd_) sshd_->stop();
    if (!agent_dir_.empty()) fs::remove_all(agent_dir_);
    CliFolder::TearDown();
  }

  fs::path server() const { return dir / "server.git"; }
  // Not in the test's folder: a socket's path must stay under 108 bytes.
  fs::path agent_socket() const { return agent_dir_ / "agent.sock"; }
  std::string remote_url() const { return "ssh://root@127.0.0.1:" + port_ + server().string(); }

  // ssh-add -l: 0 with keys, 1 without, 2 when no agent listens.
  bool agent_answers() const {
    return testing::run_program({"ssh-add", "-l"}, {"SSH_AUTH_SOCK=" + agent_socket().string()},
                                std::chrono::seconds(10), (dir / "ssh-add.log").string())
               .exit_code != 2;
  }

  void add_to_agent(const std::string& key) {
    ASSERT_EQ(testing::run_program({"ssh-add", "-q", (dir / key).string()},
                                   {"SSH_AUTH_SOCK=" + agent_socket().string()})
                  .exit_code,
              0);
  }

  // The technician's known_hosts: the line for the server's port with the key of `public_key`.
  void know_server_as(const std::string& public_key) {
    write_text(dir / "home" / ".ssh" / "known_hosts",
               "[127.0.0.1]:" + port_ + " " + key_of(dir / public_key) + "\n");
  }

  testing::RunResult push(const std::string& agent) {
    // Debian's libgit2 1.5 leaves libssh2's known-hosts list of an ssh:// push unfreed; under the
    // leak checker that would fail the push's exit status, so the push (only) is not checked for
    // leaks. Its own host-key check frees what it takes: tests/history covers it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options = "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                                     (asan != nullptr && *asan != '\0' ? ":" : "") +
                                     "detect_leaks=0";
    return testing::run_program(
        {"env", "-C", dir.string(), "HOME=" + (dir / "home").string(), "SSH_AUTH_SOCK=" + agent,
         asan_options, CPE_CONFIGURE, "history", "push"},
        {}, std::chrono::seconds(60), (dir / "stderr.txt").string());
  }

  std::string pushed_tip() const {
    return testing::branch_history(server(), "workstations/laptop-7").tip;
  }

  std::string port_;
  fs::path agent_dir_;
  std::unique_ptr<testing::Child> sshd_;
  std::unique_ptr<testing::Child> agent_;
};

TEST_F(HistorySshPush, TheAgentsKeyPushesTheBranchToAServerWhoseKeyIsKnown) {
  add_to_agent("authorized");
  know_server_as("host_key.pub");
  const testing::RunResult result = push(agent_socket().string());
  EXPECT_EQ(result.exit_code, 0) << testing::read_whole_file(dir / "stderr.txt");
  EXPECT_EQ(result.out, "Pushed workstations/laptop-7 to " + remote_url() + "\n");
  EXPECT_EQ(pushed_tip(), testing::branch_history(dir / "history", "workstations/laptop-7").tip);
  EXPECT_EQ(testing::branch_history(server(), "workstations/laptop-7").commits, 2);

  // A run recorded later goes with the next push, on top of what the server holds.
  {
    HistoryStore store = HistoryStore::open_or_create(dir / "history");
    RunRecord run = testing::sample_run("laptop-7", 3, testing::utc(2024, 6, 4, 9, 0));
    store.commit(std::span(&run, 1));
  }
  EXPECT_EQ(push(agent_socket().string()).exit_code, 0)
      << testing::read_whole_file(dir / "stderr.txt");
  EXPECT_EQ(testing::branch_history(server(), "workstations/laptop-7").commits, 3);
}

TEST_F(HistorySshPush, APushTheTechnicianCannotVouchForIsRefusedAndTheServerKeepsItsState) {
  struct Case {
    std::string name;
    std::string agent_key;   // added to the agent; empty: none
    std::string known_key;   // the known_hosts line's key; empty: an empty known_hosts
    bool with_agent = true;  // SSH_AUTH_SOCK set
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"unknown host key", "authorized", "", true,
       "the host key of [127.0.0.1]:" + port_ +
           " (ssh-ed25519) is not in known_hosts; connect once with ssh to check and add it"},
      {"changed host key", "authorized", "other.pub", true,
       "the host key of [127.0.0.1]:" + port_ +
           " has changed: known_hosts (line 1) holds another ssh-ed25519 key; the push was "
           "refused"},
      {"agent's key not authorized", "other", "host_key.pub", true,
       "the server refused the SSH agent's keys for root"},
      {"no agent", "", "host_key.pub", false,
       "no SSH agent to sign in with (SSH_AUTH_SOCK is not set); start ssh-agent and add the key "
       "with ssh-add"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(testing::run_program({"ssh-add", "-D"}, {"SSH_AUTH_SOCK=" + agent_socket().string()},
                                   std::chrono::seconds(10), (dir / "ssh-add.log").string())
                  .exit_code,
              0);
    if (!c.agent_key.empty()) add_to_agent(c.agent_key);
    if (c.known_key.empty()) {
      write_text(dir / "home" / ".ssh" / "known_hosts", "");
    } else {
      know_server_as(c.known_key);
    }
    const testing::RunResult result = push(c.with_agent ? agent_socket().string() : "");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(testing::read_whole_file(dir / "stderr.txt"),
              "History not pushed: " + c.reason + "\n");
    EXPECT_EQ(pushed_tip(), "") << "the server took a branch";
  }
}

}  // namespace
}  // namespace cpe
