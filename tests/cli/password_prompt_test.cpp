// The password prompt of `cpe-configure run` on a pseudo-terminal: echo off while it asks, back
// on however the prompt ends, Ctrl-C included, and the prompt's line always ended.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/emulator_process.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// cpe-configure on the slave side of a new pseudo-terminal, in `dir`.
class OnATerminal {
 public:
  OnATerminal(const fs::path& dir, std::vector<std::string> args) {
    std::vector<std::string> argv = {CPE_CONFIGURE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> c_argv;
    for (std::string& a : argv) c_argv.push_back(a.data());
    c_argv.push_back(nullptr);
    const std::string folder = dir.string();
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      execv(c_argv[0], c_argv.data());
      _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
  }
  ~OnATerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Reads what the program writes until `text` has come (true) or `limit` has passed.
  bool read_until(const std::string& text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
    }
    return true;
  }

  void type(const std::string& text) {
    ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // The terminal's echo switch as the program left it.
  bool echo_on() const {
    termios settings{};
    EXPECT_EQ(tcgetattr(master_, &settings), 0);
    return (settings.c_lflag & ECHO) != 0;
  }

  // Waits for the program's end, reading its output meanwhile; the wait status.
  int wait_for_end(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "still running:\n" << output_;
        return -1;
      }
      read_some(50);
    }
    pid_ = -1;
    while (read_some(0)) {
    }
    return status;
  }

  const std::string& output() const { return output_; }

 private:
  bool read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

class PasswordPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("cpe_prompt_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "settings.json") << R"({"pace_scale": 0, "answer_timeout_s": 10})";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> run_args(const std::string& port) {
    return {"run",
            "--practice",
            "V4",
            "--device",
            "AX7501",
            "--router",
            "127.0.0.1",
            "--port",
            port,
            "--sheet",
            std::string(CPE_EXAMPLES_DIR) + "/best-practice-v4.csv"};
  }

  fs::path dir;
};

TEST_F(PasswordPrompt, CtrlCRestoresEchoEndsTheLineAndSendsNothing) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  OnATerminal terminal(dir, run_args(router.port()));
  ASSERT_TRUE(terminal.read_until("Router password for root@127.0.0.1: ", std::chrono::seconds(10)))
      << terminal.output();
  EXPECT_FALSE(terminal.echo_on()) << "the password would show";
  terminal.type("half-typed");
  terminal.type("\x03");
  const int status = terminal.wait_for_end(std::chrono::seconds(10));
  ASSERT_TRUE(WIFSIGNALED(status)) << terminal.output();
  EXPECT_EQ(WTERMSIG(status), SIGINT) << "the shell reports 130, as for any Ctrl-C";
  EXPECT_TRUE(terminal.echo_on()) << "the terminal was left without echo";
  const std::string after = terminal.output().substr(terminal.output().find("127.0.0.1: "));
  EXPECT_THAT(after, HasSubstr("\n")) << "the prompt's line was not ended";
  EXPECT_THAT(terminal.output(), Not(HasSubstr("half-typed")));
  EXPECT_EQ(read_file(log), "") << "nothing may reach the router";
}

TEST_F(PasswordPrompt, ATypedPasswordIsNotShownAndTheRunGoesOn) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  OnATerminal terminal(dir, run_args(router.port()));
  ASSERT_TRUE(terminal.read_until("Router password for root@127.0.0.1: ", std::chrono::seconds(10)))
      << terminal.output();
  terminal.type(std::string(testing::kEmulatorPassword) + "\r");
  ASSERT_TRUE(terminal.read_until("Connecting to 127.0.0.1:" + router.port() + " as root ...",
                                  std::chrono::seconds(10)))
      << terminal.output();
  const int status = terminal.wait_for_end(std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << terminal.output();
  EXPECT_EQ(WEXITSTATUS(status), 0) << terminal.output();
  EXPECT_TRUE(terminal.echo_on());
  EXPECT_THAT(terminal.output(), HasSubstr("127.0.0.1: \r\nConnecting to"))
      << "the prompt ends its line before the run speaks";
  EXPECT_THAT(terminal.output(), Not(HasSubstr(testing::kEmulatorPassword)));
}

}  // namespace
}  // namespace cpe
