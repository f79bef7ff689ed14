// The SSH server of `zyxel-emulator`: accepts password logins as the router does, runs every exec
// request through one RouterEmulator shared by all connections of the process (so ROM-D survives
// a reconnect), and can misbehave on purpose for tests (drop, hang, garbled or endless answer).
#pragma once

#include <atomic>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "emulator/router_emulator.h"
#include "threads/mutex.h"

struct ssh_bind_struct;
struct ssh_session_struct;
struct ssh_key_struct;

namespace cpe {

struct EmulatorServerOptions {
  std::string listen_address = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::string user = "root";
  std::string password;  // never written anywhere
  EmulatorOptions emulator;
  // Appended with every exec request received, one per line (see `log_line`); empty: no log.
  std::string log_path;
  // Appended with every password login tried, "USER accepted" or "USER refused", one per line
  // (the user as log_line writes a command); empty: no log.
  std::string login_log_path;
  // The host keys (OpenSSH private key texts, Ed25519): connection N is served with key N and
  // every connection after the last key with the last one, as a router reset between
  // connections would answer. Empty: one fresh key, generated at the start.
  std::vector<std::string> host_keys;
  // The first this many connections are dropped when the client sends its password, which is not
  // checked (a router that goes away during the login); none: no such drop.
  std::optional<long> drop_logins;
  // Each connection answers this many exec requests and drops the connection at the next one.
  std::optional<long> drop_after;
  // ... on the first this many connections only (a router that drops once); none: on every one.
  std::optional<long> drop_connections;
  // A command containing this text is never answered (its channel stays open); empty: none.
  std::string hang_on;
  // A command containing this text is answered with bytes that are not UTF-8; empty: none.
  std::string garble_on;
  // A command containing the first text is answered with the second and a line break, and not
  // run; the first pair that matches wins.
  std::vector<std::pair<std::string, std::string>> answer_on;
  // A command containing this text is answered with a stream of text lines instead of its
  // answer: `flood_bytes` of them, or without end (until the client closes the channel) when
  // none is given; on standard error with `flood_stderr`. Empty: none.
  std::string flood_on;
  std::optional<long long> flood_bytes;
  bool flood_stderr = false;
};

// How the log writes one command: as received, except that a backslash is doubled and a control
// character is written as "\n", "\r", "\t" or "\xHH", so that every request takes one line.
std::string log_line(std::string_view command);

class EmulatorServer {
 public:
  // Takes the host keys of the options (or generates a fresh Ed25519 one in memory) and
  // listens. Throws std::runtime_error, also for a key that cannot be read.
  explicit EmulatorServer(EmulatorServerOptions options);
  ~EmulatorServer();
  EmulatorServer(const EmulatorServer&) = delete;
  EmulatorServer& operator=(const EmulatorServer&) = delete;

  // The bound port.
  int port() const { return port_; }

  // Serves connections until `stop_fd` (for example a signalfd) becomes readable, then closes
  // every connection and returns.
  void serve(int stop_fd);

 private:
  struct Connection;
  friend struct Connection;

  // The constructor's work; on a throw the constructor gives back what it took with release().
  void open() CPE_NO_THREAD_SAFETY_ANALYSIS;
  // Closes the bind, the listening socket and the log; safe to call more than once.
  void release() CPE_NO_THREAD_SAFETY_ANALYSIS;
  void handle(Connection& connection);
  std::string answer(const std::string& command);
  void log_request(const std::string& command);
  void log_login(const std::string& user, std::string_view what);
  // Host key `index` of the options (the last one past their end), or a generated one when they
  // give none; the caller frees it. Throws std::runtime_error.
  ssh_key_struct* host_key(std::size_t index) const;
  // Serves the next connection, number `connection`, with its host key.
  void use_host_key(long connection);
  void reap_finished();

  EmulatorServerOptions options_;
  int listen_fd_ = -1;
  int port_ = 0;
  ssh_bind_struct* bind_ = nullptr;
  std::atomic<bool> stopping_{false};

  // Every connection's thread asks the one router model.
  Mutex router_mutex_;
  RouterEmulator router_ CPE_GUARDED_BY(router_mutex_);

  // Every connection's thread appends to the one log; open() and release() set it while no
  // connection runs.
  Mutex log_mutex_;
  std::FILE* log_ CPE_GUARDED_BY(log_mutex_) = nullptr;

  std::list<std::unique_ptr<Connection>> connections_;
  long accepted_ = 0;  // connections taken so far (the serving loop's own)
};

}  // namespace cpe
