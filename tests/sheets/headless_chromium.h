// Debian's Chromium run headless as the operator's browser in a consent test: it loads one
// address, follows its redirects, writes the DOM of the page it ends on and exits. Each instance
// has its own throw-away profile and home folder, and its whole process group is killed and the
// folder removed when the object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace cpe::testing {

class HeadlessChromium {
 public:
  static constexpr char kPath[] = "/usr/bin/chromium";

  HeadlessChromium() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cpe_chromium_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder for Chromium in " +
                               std::filesystem::temp_directory_path().string());
    }
    root_ = pattern;
    std::filesystem::create_directories(root_ / "profile");
  }
  ~HeadlessChromium() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // Starts Chromium on `url` and returns at once, as a browser opener does. Throws when it cannot
  // be started or has been started already.
  void open(const std::string& url) {
    if (pid_ > 0) throw std::runtime_error("this Chromium has been started already");
    std::vector<std::string> argv = {
        kPath, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        // The test's servers are all on 127.0.0.1.
        "--no-proxy-server", "--user-data-dir=" + (root_ / "profile").string()};
    // Chromium refuses to start its sandbox as root.
    if (::geteuid() == 0) argv.emplace_back("--no-sandbox");
    argv.emplace_back("--dump-dom");
    argv.push_back(url);

    std::vector<std::string> env = own_environment();
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    const std::string dom_path = (root_ / "dom.html").string();
    const std::string log_path = (root_ / "chromium.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, dom_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Its own process group, so that the renderer and helper processes go with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int rc = posix_spawn(&pid_, kPath, &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error(std::string("cannot start ") + kPath + ": " + std::strerror(rc));
    }
  }

  // Waits up to `limit` for Chromium to end by itself; true when it did. The ended process is
  // left unreaped until stop(), which keeps its process group's id from being reused.
  bool wait_for_exit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid_) {
        exit_code_ = info.si_code == CLD_EXITED ? info.si_status : -1;
        return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // The exit code once wait_for_exit() has seen the end, -1 for a signal or before.
  int exit_code() const { return exit_code_; }

  // What --dump-dom wrote: the page Chromium ended on.
  std::string dom() const { return contents(root_ / "dom.html"); }
  // Chromium's own diagnostics, for failure messages.
  std::string log() const { return contents(root_ / "chromium.log"); }

  // Kills the whole process group and reaps the browser process.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  // This process's environment with the home and cache folders moved into the temporary folder,
  // so that nothing outside it is read or written.
  std::vector<std::string> own_environment() const {
    const std::vector<std::string> moved = {"HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& name : moved) replaced = replaced || entry.rfind(name, 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    env.push_back("HOME=" + root_.string());
    env.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
    env.push_back("XDG_CACHE_HOME=" + (root_ / "cache").string());
    return env;
  }

  static std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path root_;
  pid_t pid_ = -1;
  int exit_code_ = -1;
};

}  // namespace cpe::testing
