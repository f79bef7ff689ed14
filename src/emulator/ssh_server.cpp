#include "emulator/ssh_server.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

namespace cpe {
namespace {

constexpr int kPollMs = 100;
constexpr long kKeyExchangeTimeoutS = 5;
constexpr int kMaxPasswordTries = 3;
// A client that has not logged in by then loses its connection (and its thread).
constexpr std::chrono::seconds kLoginTime(30);
// Not UTF-8: a lone continuation byte and a truncated two-byte sequence.
constexpr std::string_view kGarbled = "Operation \x80succeeded \xc3\n";
// What a flooding answer repeats: plain text lines, as a runaway listing would print them.
constexpr std::string_view kFloodLine =
    "ETHWAN  IP_Routed  Enable  192.0.2.1  255.255.255.0  ETH  1  0  0  0  flooding\n";

bool same_secret(std::string_view a, std::string_view b) {
  // Compares every byte whatever the first difference, so timing does not tell how much matched.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  }
  return difference == 0;
}

}  // namespace

std::string log_line(std::string_view command) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : command) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// One client connection, served on its own thread.
struct EmulatorServer::Connection {
  struct Channel {
    Connection* connection = nullptr;
    ssh_channel channel = nullptr;
    ssh_channel_callbacks_struct callbacks{};
    std::optional<std::string> pending;  // exec request not answered yet
    bool hung = false;
    bool answering = false;
    std::string answer;
    std::size_t written = 0;
    // A flooding answer: bytes still to send (none: endless), and to which stream.
    bool flooding = false;
    std::optional<long long> flood_left;
    bool flood_stderr = false;
  };

  EmulatorServer* server = nullptr;
  ssh_session session = nullptr;
  std::thread thread;
  std::atomic<bool> finished{false};
  bool authenticated = false;
  int failed_logins = 0;
  long exec_requests = 0;
  long number = 0;  // 1 for the server's first connection
  bool drop = false;
  std::list<std::unique_ptr<Channel>> channels;
  ssh_server_callbacks_struct server_callbacks{};

  static int on_password(ssh_session session, const char* user, const char* password,
                         void* userdata) {
    auto* self = static_cast<Connection*>(userdata);
    const EmulatorServerOptions& options = self->server->options_;
    if (options.drop_logins && self->number <= *options.drop_logins) {
      // Gone before the answer: the client reads no refusal, only a connection that went away.
      self->server->log_login(user ? user : "", "dropped");
      shutdown(ssh_get_fd(session), SHUT_RDWR);
      self->drop = true;
      return SSH_AUTH_DENIED;
    }
    const bool user_ok = same_secret(user ? user : "", options.user);
    const bool password_ok = same_secret(password ? password : "", options.password);
    self->server->log_login(user ? user : "", user_ok && password_ok ? "accepted" : "refused");
    if (user_ok && password_ok) {
      self->authenticated = true;
      return SSH_AUTH_SUCCESS;
    }
    ++self->failed_logins;
    return SSH_AUTH_DENIED;
  }

  static ssh_channel on_channel_open(ssh_session session, void* userdata) {
    auto* self = static_cast<Connection*>(userdata);
    if (!self->authenticated) return nullptr;
    auto slot = std::make_unique<Channel>();
    slot->connection = self;
    slot->channel = ssh_channel_new(session);
    if (!slot->channel) return nullptr;
    slot->callbacks.userdata = slot.get();
    slot->callbacks.channel_exec_request_function = &on_exec;
    ssh_callbacks_init(&slot->callbacks);
    ssh_set_channel_callbacks(slot->channel, &slot->callbacks);
    ssh_channel channel = slot->channel;
    self->channels.push_back(std::move(slot));
    return channel;
  }

  static int on_exec(ssh_session, ssh_channel, const char* command, void* userdata) {
    auto* slot = static_cast<Channel*>(userdata);
    Connection& self = *slot->connection;
    if (slot->pending || slot->hung || slot->answering) return SSH_ERROR;  // one per channel
    const std::string text = command ? command : "";
    self.server->log_request(text);
    ++self.exec_requests;
    const EmulatorServerOptions& options = self.server->options_;
    const bool drops = !options.drop_connections || self.number <= *options.drop_connections;
    if (options.drop_after && drops && self.exec_requests > *options.drop_after) self.drop = true;
    slot->pending = text;
    return SSH_OK;
  }

  // Answers the pending exec requests, goes on with answers the channel window held back, and
  // lets go of the channels that are done. The session is non-blocking: a long answer to one
  // client never stalls the others' channels of the connection.
  void answer_pending() {
    for (auto it = channels.begin(); it != channels.end();) {
      Channel& slot = **it;
      if (slot.pending && !drop) {
        const std::string command = std::move(*slot.pending);
        slot.pending.reset();
        const EmulatorServerOptions& options = server->options_;
        if (!options.hang_on.empty() && command.find(options.hang_on) != std::string::npos) {
          slot.hung = true;
        } else if (const auto scripted =
                       std::find_if(options.answer_on.begin(), options.answer_on.end(),
                                    [&](const auto& rule) {
                                      return command.find(rule.first) != std::string::npos;
                                    });
                   scripted != options.answer_on.end()) {
          slot.answer = scripted->second + "\n";
          slot.answering = true;
        } else if (!options.flood_on.empty() &&
                   command.find(options.flood_on) != std::string::npos) {
          slot.flooding = true;
          slot.flood_left = options.flood_bytes;
          slot.flood_stderr = options.flood_stderr;
          slot.answering = true;
        } else {
          slot.answer =
              !options.garble_on.empty() && command.find(options.garble_on) != std::string::npos
                  ? std::string(kGarbled)
                  : server->answer(command);
          slot.answering = true;
        }
      }
      if (slot.answering && !drop && write_answer(slot)) {
        release(slot);
        it = channels.erase(it);
        continue;
      }
      if (ssh_channel_is_closed(slot.channel)) {
        release(slot);
        it = channels.erase(it);
        continue;
      }
      ++it;
    }
  }

  // Writes what the window allows; true when the answer is out and the channel closed.
  static bool write_answer(Channel& slot) {
    if (slot.flooding) return write_flood(slot);
    while (slot.written < slot.answer.size()) {
      const std::size_t left = slot.answer.size() - slot.written;
      const int n = ssh_channel_write(slot.channel, slot.answer.data() + slot.written,
                                      static_cast<uint32_t>(std::min<std::size_t>(left, 65536)));
      if (n == SSH_ERROR) return true;
      if (n == 0) return false;  // window full: go on when the client adjusts it
      slot.written += static_cast<std::size_t>(n);
    }
    ssh_channel_request_send_exit_status(slot.channel, 0);
    ssh_channel_send_eof(slot.channel);
    ssh_channel_close(slot.channel);
    return true;
  }

  // Goes on with a flooding answer as far as the window allows; a few megabytes at most per
  // call, so the connection's other channels are served in between.
  static bool write_flood(Channel& slot) {
    static const std::string block = [] {
      std::string text;
      while (text.size() < 65536) text += kFloodLine;
      return text;
    }();
    for (int round = 0; round < 64; ++round) {
      if (slot.flood_left && *slot.flood_left <= 0) {
        ssh_channel_request_send_exit_status(slot.channel, 0);
        ssh_channel_send_eof(slot.channel);
        ssh_channel_close(slot.channel);
        return true;
      }
      const long long size = slot.flood_left ? std::min<long long>(*slot.flood_left, 65536) : 65536;
      const auto length = static_cast<uint32_t>(size);
      const int n = slot.flood_stderr ? ssh_channel_write_stderr(slot.channel, block.data(), length)
                                      : ssh_channel_write(slot.channel, block.data(), length);
      if (n == SSH_ERROR) return true;
      if (n == 0) return false;
      if (slot.flood_left) *slot.flood_left -= n;
    }
    return false;
  }

  static void release(Channel& slot) {
    ssh_remove_channel_callbacks(slot.channel, &slot.callbacks);
    ssh_channel_free(slot.channel);
  }

  void release() {
    for (auto& slot : channels) release(*slot);
    channels.clear();
    ssh_disconnect(session);
    ssh_free(session);
    session = nullptr;
  }
};

EmulatorServer::EmulatorServer(EmulatorServerOptions options)
    : options_(std::move(options)), router_(options_.emulator) {
  // The destructor does not run for a constructor that throws: give back what was taken so far.
  try {
    open();
  } catch (const std::exception&) {
    release();
    throw;
  }
}

void EmulatorServer::open() {
  if (ssh_init() != SSH_OK) throw std::runtime_error("libssh could not be initialised");
  if (!options_.log_path.empty()) {
    log_ = std::fopen(options_.log_path.c_str(), "ae");
    if (!log_) {
      const int error = errno;
      throw std::runtime_error("cannot open the log file " + options_.log_path + ": " +
                               std::strerror(error));
    }
  }

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port_text = std::to_string(options_.port);
  if (const int rc =
          getaddrinfo(options_.listen_address.c_str(), port_text.c_str(), &hints, &found);
      rc != 0) {
    throw std::runtime_error("cannot listen on " + options_.listen_address + ": " +
                             gai_strerror(rc));
  }
  listen_fd_ = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  const int one = 1;
  const bool listening =
      listen_fd_ >= 0 && setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
      bind(listen_fd_, found->ai_addr, found->ai_addrlen) == 0 && listen(listen_fd_, 64) == 0;
  const int error = errno;
  freeaddrinfo(found);
  if (!listening) {
    throw std::runtime_error("cannot listen on " + options_.listen_address + " port " + port_text +
                             ": " + std::strerror(error));
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

  // Every key given is read now, so that a bad one ends the start rather than a later connection.
  for (std::size_t i = 0; i < options_.host_keys.size(); ++i) ssh_key_free(host_key(i));
  bind_ = ssh_bind_new();
  if (!bind_) throw std::runtime_error("libssh could not make a server");
  const int no = 0;
  ssh_bind_options_set(bind_, SSH_BIND_OPTIONS_PROCESS_CONFIG, &no);
  use_host_key(1);
}

ssh_key EmulatorServer::host_key(std::size_t index) const {
  ssh_key key = nullptr;
  if (options_.host_keys.empty()) {
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK) {
      throw std::runtime_error("cannot generate a host key");
    }
    return key;
  }
  const std::string& text = options_.host_keys[std::min(index, options_.host_keys.size() - 1)];
  if (ssh_pki_import_privkey_base64(text.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK) {
    throw std::runtime_error("host key " + std::to_string(index + 1) +
                             " is not an OpenSSH private key without a passphrase");
  }
  if (ssh_key_type(key) != SSH_KEYTYPE_ED25519) {
    ssh_key_free(key);
    throw std::runtime_error("host key " + std::to_string(index + 1) + " is not an Ed25519 key");
  }
  return key;
}

void EmulatorServer::use_host_key(long connection) {
  ssh_key key = host_key(static_cast<std::size_t>(connection - 1));
  // The bind owns the key from here on (and frees the one it held); each accepted session takes
  // a copy of its own.
  if (ssh_bind_options_set(bind_, SSH_BIND_OPTIONS_IMPORT_KEY, key) != SSH_OK) {
    ssh_key_free(key);
    throw std::runtime_error(std::string("cannot use the host key: ") + ssh_get_error(bind_));
  }
}

EmulatorServer::~EmulatorServer() {
  stopping_ = true;
  for (auto& connection : connections_) {
    if (connection->thread.joinable()) connection->thread.join();
  }
  release();
}

void EmulatorServer::release() {
  if (bind_) ssh_bind_free(bind_);
  bind_ = nullptr;
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
  if (log_) std::fclose(log_);
  log_ = nullptr;
}

std::string EmulatorServer::answer(const std::string& command) {
  const MutexLock lock(router_mutex_);
  try {
    return router_.answer(command);
  } catch (const std::exception& e) {
    // A fault of the stand-in must not end every other connection's session with it.
    std::fprintf(stderr, "zyxel-emulator: internal error on a command: %s\n", e.what());
    return std::string("Operation failed: internal error: ") + e.what() + "\n";
  }
}

void EmulatorServer::log_login(const std::string& user, std::string_view what) {
  if (options_.login_log_path.empty()) return;
  const MutexLock lock(log_mutex_);
  std::FILE* log = std::fopen(options_.login_log_path.c_str(), "ae");
  if (!log) return;
  const std::string line = log_line(user) + " " + std::string(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), log);
  std::fclose(log);
}

void EmulatorServer::log_request(const std::string& command) {
  const MutexLock lock(log_mutex_);
  if (!log_) return;
  const std::string line = log_line(command) + "\n";
  std::fwrite(line.data(), 1, line.size(), log_);
  std::fflush(log_);
}

void EmulatorServer::reap_finished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void EmulatorServer::serve(int stop_fd) {
  while (!stopping_) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    const int ready = poll(fds, 2, 1000);
    const int poll_error = ready < 0 ? errno : 0;
    reap_finished();
    if (ready < 0 && poll_error != EINTR) break;
    if (fds[1].revents != 0) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Answers are small writes; without this each waits for the client's delayed ACK.
    const int nodelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
    // One generated key, or a single key given, serves every connection: set once, at the start.
    try {
      if (options_.host_keys.size() > 1) use_host_key(accepted_ + 1);
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "zyxel-emulator: %s\n", e.what());
      ::close(fd);
      continue;
    }
    ssh_session session = ssh_new();
    if (!session || ssh_bind_accept_fd(bind_, session, fd) != SSH_OK) {
      if (session) ssh_free(session);
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->server = this;
    connection->session = session;
    connection->number = ++accepted_;
    Connection& c = *connection;
    connections_.push_back(std::move(connection));
    c.thread = std::thread([this, &c] {
      handle(c);
      c.finished = true;
    });
  }
  stopping_ = true;
  for (auto& connection : connections_) connection->thread.join();
  connections_.clear();
}

void EmulatorServer::handle(Connection& c) {
  const long timeout = kKeyExchangeTimeoutS;
  ssh_options_set(c.session, SSH_OPTIONS_TIMEOUT, &timeout);
  c.server_callbacks.userdata = &c;
  c.server_callbacks.auth_password_function = &Connection::on_password;
  c.server_callbacks.channel_open_request_session_function = &Connection::on_channel_open;
  ssh_callbacks_init(&c.server_callbacks);
  ssh_set_server_callbacks(c.session, &c.server_callbacks);
  if (ssh_handle_key_exchange(c.session) != SSH_OK) {
    c.release();
    return;
  }
  ssh_set_auth_methods(c.session, SSH_AUTH_METHOD_PASSWORD);
  ssh_set_blocking(c.session, 0);

  ssh_event event = ssh_event_new();
  if (!event) {
    c.release();
    return;
  }
  ssh_event_add_session(event, c.session);
  const auto login_deadline = std::chrono::steady_clock::now() + kLoginTime;
  while (!stopping_ && !c.drop && c.failed_logins < kMaxPasswordTries) {
    if (!c.authenticated && std::chrono::steady_clock::now() > login_deadline) break;
    if (ssh_event_dopoll(event, kPollMs) == SSH_ERROR) break;
    if (ssh_is_connected(c.session) == 0) break;
    c.answer_pending();
  }
  ssh_event_remove_session(event, c.session);
  ssh_event_free(event);
  // A drop is the socket going away mid-conversation, as when a router crashes: no end-of-file,
  // no channel close, no disconnect message reaches the client.
  if (c.drop) shutdown(ssh_get_fd(c.session), SHUT_RDWR);
  c.release();
}

}  // namespace cpe
