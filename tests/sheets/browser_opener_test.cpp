#include "sheets/browser_opener.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "sheets/child_environment.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using testing::read_file;
using testing::ScratchDir;

// xdg-open is replaced, through PATH, by a script that records its arguments.
TEST(OpenInBrowser, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  ScratchDir dir;
  const auto recorded = dir / "argv.txt";
  const auto script =
      dir.write("xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + recorded.string() +
                                ".part\"\nmv \"" + recorded.string() + ".part\" \"" +
                                recorded.string() + "\"\n");
  ::chmod(script.c_str(), 0700);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);

  const std::string url =
      "http://127.0.0.1:1/auth?a=1&b=$(touch " + (dir / "pwned").string() + ");c=`id` 'q' \"d\"";
  open_in_browser(url);
  ::setenv("PATH", old_path.c_str(), 1);

  // The launcher runs detached; give it a moment to write.
  for (int i = 0; i < 500 && !std::filesystem::exists(recorded); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(recorded)) << "xdg-open was not started";
  EXPECT_EQ(read_file(recorded), "1|" + url + "|");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

// A run ignores broken pipes and blocks its stop signals: the browser gets neither.
TEST(OpenInBrowser, TheBrowserStartsWithTheSignalsDefaults) {
  ScratchDir dir;
  const auto recorded = dir / "status.txt";
  const auto script =
      dir.write("xdg-open", "#!/bin/sh\ngrep -E '^Sig(Blk|Ign):' /proc/self/status > \"" +
                                recorded.string() + ".part\"\nmv \"" + recorded.string() +
                                ".part\" \"" + recorded.string() + "\"\n");
  ::chmod(script.c_str(), 0700);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  sigset_t stops;
  sigset_t mask;
  sigemptyset(&stops);
  sigaddset(&stops, SIGHUP);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, &mask);
  open_in_browser("http://127.0.0.1:1/auth");
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGPIPE, &previous, nullptr);
  ::setenv("PATH", old_path.c_str(), 1);
  for (int i = 0; i < 500 && !std::filesystem::exists(recorded); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(recorded)) << "xdg-open was not started";
  // As grep saw them: neither is blocked, broken pipes are not ignored. (Other signals are as
  // the test's own parent left them.)
  const std::string status = read_file(recorded);
  const auto mask_of = [&status](const std::string& name) {
    const std::size_t at = status.find(name + ":\t");
    EXPECT_NE(at, std::string::npos) << status;
    return at == std::string::npos ? ~0ULL
                                   : std::stoull(status.substr(at + name.size() + 2), nullptr, 16);
  };
  const auto bit = [](int signal) { return 1ULL << (signal - 1); };
  EXPECT_EQ(mask_of("SigBlk") & (bit(SIGHUP) | bit(SIGTERM)), 0u) << status;
  EXPECT_EQ(mask_of("SigIgn") & bit(SIGPIPE), 0u) << status;
}

// Sets an environment variable for the test's lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The launcher gets neither the password variable nor a descriptor of ours: a transcript open
// for writing, a socket, a pipe.
TEST(OpenInBrowser, TheLauncherGetsTheDesktopEnvironmentAndNoDescriptorAboveStandardError) {
  ScratchDir dir;
  const std::string secret = "router-password-SHOULD-NOT-LEAK";
  const ScopedVariable password("CPE_ROUTER_PW", secret);
  const ScopedVariable display("DISPLAY", ":42");
  const ScopedVariable path("PATH", std::string(FAKE_BROWSER_DIR) + ":" +
                                        (std::getenv("PATH") ? std::getenv("PATH") : ""));
  const int file = ::open((dir / "transcript.log").c_str(), O_WRONLY | O_CREAT, 0600);
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ASSERT_GE(file, 0);
  ASSERT_GE(socket, 0);

  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  open_in_browser("http://127.0.0.1:1/consent?state=s");
  std::filesystem::current_path(previous);
  for (int fd : {file, socket, pipe_fds[0], pipe_fds[1]}) ::close(fd);

  const auto recorded = dir / "browser-record.txt";
  for (int i = 0; i < 500 && !std::filesystem::exists(recorded); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(recorded)) << "the fake xdg-open was not started";
  const std::string record = read_file(recorded);
  std::vector<std::string> descriptors;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("fd ")) descriptors.push_back(line.substr(3, line.find(' ', 3) - 3));
  }
  EXPECT_THAT(descriptors, ::testing::UnorderedElementsAre("0", "1", "2")) << record;
  EXPECT_EQ(record.find(secret), std::string::npos) << record;
  EXPECT_EQ(record.find("CPE_ROUTER_PW"), std::string::npos) << record;
  EXPECT_NE(record.find("env DISPLAY=:42\n"), std::string::npos) << record;
  EXPECT_NE(record.find("arg http://127.0.0.1:1/consent?state=s\n"), std::string::npos) << record;
}

TEST(DesktopEnvironment, KeepsWhatADesktopProgramNeedsAndNothingElse) {
  const char* const environment[] = {"PATH=/usr/bin",
                                     "HOME=/home/tech",
                                     "DISPLAY=:0",
                                     "WAYLAND_DISPLAY=wayland-0",
                                     "XDG_RUNTIME_DIR=/run/user/1000",
                                     "XDG_CURRENT_DESKTOP=GNOME",
                                     "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
                                     "LANG=de_CH.UTF-8",
                                     "LC_TIME=de_CH.UTF-8",
                                     "BROWSER=firefox",
                                     "PW=router-password",
                                     "CPE_FAULT_PASSWORD=x",
                                     "ZYXEL_EMULATOR_PASSWORD=y",
                                     "SSH_AUTH_SOCK=/tmp/agent",
                                     "LD_PRELOAD=/tmp/evil.so",
                                     "XDGNOTPREFIX=z",
                                     "NOEQUALS",
                                     nullptr};
  EXPECT_EQ(desktop_environment(environment),
            (std::vector<std::string>{
                "PATH=/usr/bin", "HOME=/home/tech", "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0",
                "XDG_RUNTIME_DIR=/run/user/1000", "XDG_CURRENT_DESKTOP=GNOME",
                "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus", "LANG=de_CH.UTF-8",
                "LC_TIME=de_CH.UTF-8", "BROWSER=firefox"}));
}

}  // namespace
}  // namespace cpe
