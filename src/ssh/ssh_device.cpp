#include "ssh/ssh_device.h"

#include <libssh/libssh.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>
#include <utility>

#include "core/romd_dump.h"
#include "core/utf8.h"
#include "ssh/host_key_fingerprint.h"

namespace cpe {
namespace {

using Clock = std::chrono::steady_clock;

// The longest single wait for the socket: a stop request is seen within this much.
constexpr int kMaxPollMs = 200;

std::string seconds_text(double seconds) {
  std::ostringstream out;
  out << seconds;
  return out.str();
}

// "1 MiB", "256 MiB"; a limit that is not a whole number of MiB in bytes.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string error_text(ssh_session session, std::string_view fallback) {
  const char* text = ssh_get_error(session);
  return text && *text ? std::string(text) : std::string(fallback);
}

// The TCP connection of `session` is made: the peer took it (whatever it then said).
bool tcp_connected(ssh_session session) {
  const socket_t fd = ssh_get_fd(session);
  if (fd == SSH_INVALID_SOCKET) return false;
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// What a failed ssh_connect ran into, from what the client saw: the refused TCP connection; a
// peer that took it and then closed it, sent something other than an SSH banner or sent nothing
// at all within the time-out (an SSH server speaks first); or no answer to the connection itself
// within the time-out. Anything else (no route, a name that does not resolve, no common
// algorithm) keeps the client's text.
ConnectFailure connect_failure_of(ssh_session session, const std::string& text, bool timed_out) {
  const auto holds = [&text](std::string_view part) {
    return text.find(part) != std::string::npos;
  };
  const char* banner = ssh_get_serverbanner(session);
  if (holds("Connection refused")) return ConnectFailure::nothing_listening;
  if (timed_out || text.starts_with("Timeout")) {
    return tcp_connected(session) && !banner ? ConnectFailure::not_ssh : ConnectFailure::no_answer;
  }
  if ((banner && !std::string_view(banner).starts_with("SSH-")) ||
      holds("Socket error: disconnected") || holds("Protocol mismatch") ||
      holds("Connection reset by peer")) {
    return ConnectFailure::not_ssh;
  }
  return ConnectFailure::other;
}

// libssh takes its time-outs as whole seconds plus microseconds; 0 and 0 means no limit.
void set_timeout(ssh_session session, double seconds) {
  long whole = 0;
  long micro = 0;
  if (seconds > 0) {
    whole = static_cast<long>(std::floor(seconds));
    micro =
        std::max(1L, static_cast<long>(std::llround((seconds - static_cast<double>(whole)) * 1e6)));
    if (micro >= 1000000) {
      whole += 1;
      micro = 0;
    }
  }
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &whole);
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micro);
}

std::string fingerprint_of(ssh_session session) {
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(session, &key) != SSH_OK) return "";
  unsigned char* hash = nullptr;
  size_t length = 0;
  std::string text;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK) {
    text = sha256_fingerprint(hash, length);
    ssh_clean_pubkey_hash(&hash);
  }
  ssh_key_free(key);
  return text;
}

// Ends the channel of an exec request whatever happened to it.
struct ChannelCloser {
  ssh_channel channel;
  ~ChannelCloser() {
    if (!channel) return;
    if (ssh_channel_is_open(channel)) ssh_channel_close(channel);
    ssh_channel_free(channel);
  }
};

}  // namespace

class SshDevice::Deadline {
 public:
  explicit Deadline(double seconds)
      : unlimited_(seconds <= 0),
        end_(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(unlimited_ ? 0 : seconds))) {}
  // Milliseconds left, at most `cap`; 0 once the deadline has passed.
  int remaining_ms(int cap) const {
    if (unlimited_) return cap;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, cap));
  }
  bool passed() const { return !unlimited_ && Clock::now() >= end_; }

 private:
  bool unlimited_;
  Clock::time_point end_;
};

SshOptions ssh_options_from(const Settings& settings) {
  SshOptions options;
  options.connect_timeout_s = settings.connect_timeout_s;
  options.answer_timeout_s = settings.answer_timeout_s;
  options.host_keys = settings.host_keys;
  return options;
}

std::optional<int> parse_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

std::unique_ptr<SshDevice> SshDevice::connect(const std::string& address, const std::string& port,
                                              const std::string& user, const std::string& password,
                                              const SshOptions& options) {
  if (address.empty()) throw ConnectError("no router address given");
  const std::optional<int> port_number = parse_port(port);
  if (!port_number) {
    throw ConnectError("invalid port \"" + port + "\": the port is a number from 1 to 65535");
  }
  ssh_session session = ssh_new();
  if (!session) throw ConnectError("the SSH client could not be created");
  const auto fail = [&](std::string_view fallback) {
    const std::string text = error_text(session, fallback);
    ssh_disconnect(session);
    ssh_free(session);
    throw ConnectError(text);
  };
  const auto fail_connect = [&](bool timed_out) {
    const std::string text = error_text(session, "could not connect to " + address);
    const ConnectFailure failure = connect_failure_of(session, text, timed_out);
    ssh_disconnect(session);
    ssh_free(session);
    throw ConnectError(
        failure, connect_failure_text(failure, address, port, options.connect_timeout_s, text));
  };

  // No configuration file may redirect the connection, and no list of known hosts is read or
  // written: the router's key changes with every reset.
  const int no = 0;
  const int yes = 1;
  const unsigned int port_value = static_cast<unsigned int>(*port_number);
  if (ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no) != SSH_OK ||
      ssh_options_set(session, SSH_OPTIONS_HOST, address.c_str()) != SSH_OK ||
      ssh_options_set(session, SSH_OPTIONS_PORT, &port_value) != SSH_OK ||
      ssh_options_set(session, SSH_OPTIONS_USER, user.c_str()) != SSH_OK ||
      ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, "/dev/null") != SSH_OK ||
      ssh_options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") != SSH_OK ||
      ssh_options_set(session, SSH_OPTIONS_NODELAY, &yes) != SSH_OK) {
    fail("the connection options were refused for address \"" + address + "\"");
  }
  set_timeout(session, options.connect_timeout_s);
  // With a stop to watch for, the connection is made without blocking, so that a router that
  // takes the connection and never speaks does not hold a stopped run for the whole time-out.
  const bool watch_stop = static_cast<bool>(options.stop_requested);
  const auto wait_for_router = [&](const Deadline& deadline) {
    if (options.stop_requested()) {
      ssh_disconnect(session);
      ssh_free(session);
      throw RunCancelled();
    }
    if (deadline.passed()) fail_connect(true);
    pollfd socket{ssh_get_fd(session), POLLIN, 0};
    const int wait_ms = deadline.remaining_ms(kMaxPollMs);
    if (socket.fd < 0 || poll(&socket, 1, wait_ms) < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait_ms, 20)));
    }
  };
  if (watch_stop) {
    ssh_set_blocking(session, 0);
    const Deadline connecting(options.connect_timeout_s);
    int rc = SSH_AGAIN;
    while ((rc = ssh_connect(session)) == SSH_AGAIN) wait_for_router(connecting);
    if (rc != SSH_OK) fail_connect(false);
  } else if (ssh_connect(session) != SSH_OK) {
    fail_connect(false);
  }
  // The key is checked between the key exchange and the login: a router with another key never
  // gets the password.
  std::string fingerprint = fingerprint_of(session);
  if (const auto pinned = options.host_keys.find(address);
      pinned != options.host_keys.end() && pinned->second != fingerprint) {
    ssh_disconnect(session);
    ssh_free(session);
    throw HostKeyRefused(
        "the router's host key is " + (fingerprint.empty() ? std::string("unknown") : fingerprint) +
        ", not the one pinned for " + address + " (" + pinned->second + "); no password was sent");
  }
  if (options.check_host_key) {
    try {
      options.check_host_key(fingerprint);
    } catch (const std::exception&) {
      ssh_disconnect(session);
      ssh_free(session);
      throw;
    }
  }

  int auth = SSH_AUTH_AGAIN;
  const Deadline login(options.connect_timeout_s);
  while ((auth = ssh_userauth_password(session, nullptr, password.c_str())) == SSH_AUTH_AGAIN &&
         watch_stop) {
    wait_for_router(login);
  }
  if (auth == SSH_AUTH_DENIED) {
    ssh_disconnect(session);
    ssh_free(session);
    throw LoginRefused(user);
  }
  if (auth != SSH_AUTH_SUCCESS) {
    fail(auth == SSH_AUTH_PARTIAL ? "the router asks for more than a password"
                                  : "the router refused the login of " + user);
  }
  return std::unique_ptr<SshDevice>(new SshDevice(session, std::move(fingerprint), options));
}

SshDevice::SshDevice(ssh_session session, std::string fingerprint, const SshOptions& options)
    : session_(session),
      event_(ssh_event_new()),
      fingerprint_(std::move(fingerprint)),
      options_(options) {
  // From here every wait is a poll bounded by the answer deadline, never a blocking call.
  ssh_set_blocking(session_, 0);
  if (event_) ssh_event_add_session(event_, session_);
}

SshDevice::~SshDevice() { close(); }

void SshDevice::close() {
  if (!session_) return;
  for (ssh_channel channel : detached_) ssh_channel_free(channel);
  detached_.clear();
  if (event_) {
    ssh_event_remove_session(event_, session_);
    ssh_event_free(event_);
    event_ = nullptr;
  }
  ssh_disconnect(session_);
  ssh_free(session_);
  session_ = nullptr;
}

void SshDevice::require_open(const std::string& command) const {
  if (!session_) {
    throw DeviceError("the connection to the router is closed; not sent: " + command);
  }
  if (!event_)
    throw DeviceError("the SSH client could not wait for the router; not sent: " + command);
  if (ssh_is_connected(session_) == 0) fail_lost(command);
}

void SshDevice::fail_lost(const std::string& command) const {
  throw ConnectionLost("the connection to the router was lost (" +
                       error_text(session_, "disconnected") + ") at: " + command);
}

void SshDevice::fail_timeout(const std::string& command) const {
  throw AnswerTimeout("no answer from the router within " +
                      seconds_text(options_.answer_timeout_s) + " s to: " + command);
}

void SshDevice::wait(const std::string& command, const Deadline& deadline) {
  if (options_.stop_requested && options_.stop_requested()) throw RunCancelled();
  if (deadline.passed()) fail_timeout(command);
  if (ssh_event_dopoll(event_, deadline.remaining_ms(kMaxPollMs)) == SSH_ERROR) {
    fail_lost(command);
  }
  if (ssh_is_connected(session_) == 0) fail_lost(command);
  drain_detached();
}

void SshDevice::drain_detached() {
  char buffer[16384];
  for (auto it = detached_.begin(); it != detached_.end();) {
    ssh_channel channel = *it;
    for (const int is_stderr : {0, 1}) {
      int n = 0;
      while ((n = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, is_stderr)) > 0) {
        detached_dropped_ += static_cast<std::size_t>(n);
      }
    }
    if (ssh_channel_is_eof(channel) || ssh_channel_is_closed(channel)) {
      const ChannelCloser done{channel};
      it = detached_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t SshDevice::answer_limit(const std::string& command) const {
  return command == kDumpCommand ? options_.dump_answer_limit_bytes : options_.answer_limit_bytes;
}

ssh_channel SshDevice::start(const std::string& command, const Deadline& deadline,
                             bool wait_for_reply) {
  ssh_channel channel = ssh_channel_new(session_);
  if (!channel) fail_lost(command);
  ChannelCloser closer{channel};
  int rc = SSH_AGAIN;
  while ((rc = ssh_channel_open_session(channel)) == SSH_AGAIN) wait(command, deadline);
  if (rc != SSH_OK) {
    if (ssh_is_connected(session_) == 0) fail_lost(command);
    throw DeviceError("the router refused a channel (" + error_text(session_, "no reason given") +
                      ") for: " + command);
  }
  while ((rc = ssh_channel_request_exec(channel, command.c_str())) == SSH_AGAIN && wait_for_reply) {
    wait(command, deadline);
  }
  if (rc == SSH_ERROR) {
    if (ssh_is_connected(session_) == 0) fail_lost(command);
    throw DeviceError("the router refused the exec request (" +
                      error_text(session_, "no reason given") + ") for: " + command);
  }
  closer.channel = nullptr;
  return channel;
}

std::string SshDevice::exec(const std::string& command) {
  require_open(command);
  const Deadline deadline(options_.answer_timeout_s);
  ChannelCloser closer{start(command, deadline, true)};
  ssh_channel channel = closer.channel;

  // A router that prints without end must not take the memory of the process (and of every
  // other job of a batch) with it: past the limit the request is abandoned, and the channel is
  // closed on the way out.
  const std::size_t limit = answer_limit(command);
  const auto over_limit = [&](const char* stream) {
    throw AnswerTooLarge(std::string("the router's ") + stream + " to " + command + " exceeded " +
                         size_text(limit));
  };
  std::string answer;
  std::size_t error_bytes = 0;
  char buffer[16384];
  while (true) {
    int n = 0;
    while ((n = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, 0)) > 0) {
      if (answer.size() + static_cast<std::size_t>(n) > limit) over_limit("answer");
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    if (n == SSH_ERROR) fail_lost(command);
    while ((n = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, 1)) > 0) {
      error_bytes += static_cast<std::size_t>(n);
      if (error_bytes > limit) over_limit("error output");
    }
    if (n == SSH_ERROR) fail_lost(command);
    if (ssh_channel_is_eof(channel)) break;
    if (ssh_channel_is_closed(channel)) {
      // Closed without end-of-file: the end of the answer if the connection is still there.
      if (ssh_is_connected(session_) == 0) fail_lost(command);
      break;
    }
    wait(command, deadline);
  }

  if (const auto bad = first_invalid_utf8(answer)) {
    throw DeviceError("the router's answer to \"" + command + "\" is not valid UTF-8 (byte " +
                      std::to_string(*bad) + " of " + std::to_string(answer.size()) + ")");
  }
  return answer;
}

void SshDevice::exec_detached(const std::string& command) {
  require_open(command);
  const Deadline deadline(options_.answer_timeout_s);
  detached_.push_back(start(command, deadline, false));
  drain_detached();
}

ConnectFn make_ssh_connect(SshOptions options) {
  return [options = std::move(options)](const std::string& address, const std::string& port,
                                        const std::string& user,
                                        const std::string& password) -> std::unique_ptr<Device> {
    if (address.empty()) return SshDevice::connect(address, port, user, password, options);
    std::vector<std::string> addresses;
    try {
      addresses = router_addresses(address, options.lookup, options.connect_timeout_s);
    } catch (const AddressLookupError& e) {
      throw ConnectError(e.what());
    }
    SshOptions found = options;
    found.host_keys.clear();
    if (const auto pin = pin_for(address, addresses, options.host_keys, options.lookup,
                                 options.connect_timeout_s)) {
      found.host_keys[addresses.front()] = *pin;
    }
    return SshDevice::connect(addresses.front(), port, user, password, found);
  };
}

}  // namespace cpe
