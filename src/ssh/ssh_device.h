// The router's command channel over SSH (libssh): password login, the router's host key taken
// whatever it is unless a pin or the caller's check refuses it (a reset router comes back at the
// same address with a new key, so there is no list of known hosts to check it against), one exec
// request per command on its own channel.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/router_address.h"
#include "ports/ports.h"
#include "settings/settings.h"
#include "ssh/system_address_lookup.h"

struct ssh_session_struct;
struct ssh_event_struct;
struct ssh_channel_struct;

namespace cpe {

struct SshOptions {
  // Each stage of connecting (TCP, key exchange, login) gives up after this long; 0: no limit.
  double connect_timeout_s = 10;
  // The whole wait for one answer, from sending the command to the end of its output; 0: none.
  double answer_timeout_s = 60;
  // The most a router may print for one command, on standard output and on standard error
  // each; past it the request is abandoned. The ROM-D dump gets the larger limit.
  std::size_t answer_limit_bytes = std::size_t{1} << 20;
  std::size_t dump_answer_limit_bytes = std::size_t{256} << 20;
  // Router address -> the "SHA256:..." fingerprint its host key must have; a router not listed
  // is taken with whatever key it presents.
  std::map<std::string, std::string> host_keys = {};
  // Told the "SHA256:..." fingerprint of the router's host key after the key exchange and the
  // pin's check, before the password goes out; it may throw a ConnectError (HostKeyRefused), and
  // then the connection is closed with nothing sent. Empty: any key that passed the pin is taken.
  std::function<void(const std::string& fingerprint)> check_host_key = {};
  // Asked at least once a second while the device waits for the router; once it gives true
  // the wait ends with RunCancelled. Empty: waits end only by their time-outs.
  StopRequested stop_requested = {};
  // How make_ssh_connect finds the addresses of a router written as a name (router_address.h).
  AddressLookup lookup = system_address_lookup;
};

SshOptions ssh_options_from(const Settings& settings);

// The port as the operator typed it: decimal digits only, 1 to 65535.
std::optional<int> parse_port(std::string_view text);

class SshDevice : public Device {
 public:
  // Connects and logs in with the password. Throws LoginRefused when the router refuses the user
  // and password, HostKeyRefused naming both fingerprints when the router's host key is not the
  // one pinned for its address (then no password is sent), what options.check_host_key throws,
  // else ConnectError whose text is the SSH client's error (never the password).
  static std::unique_ptr<SshDevice> connect(const std::string& address, const std::string& port,
                                            const std::string& user, const std::string& password,
                                            const SshOptions& options);
  ~SshDevice() override;
  SshDevice(const SshDevice&) = delete;
  SshDevice& operator=(const SshDevice&) = delete;

  // Standard output read to its end; standard error read and dropped as it comes, so that it
  // can never fill the channel's window. Throws RunCancelled within a second of a stop request,
  // ConnectionLost when the connection is lost, DeviceError when no
  // answer ends within the answer time-out, either stream exceeds its limit, or the answer is
  // not UTF-8.
  std::string exec(const std::string& command) override;
  // Sends the exec request and returns without waiting for the router's reply or output. What
  // the router sends on that channel is read and dropped at every later wait (its channel closed
  // once the router ends it), so a router that floods it, whatever the channel's window, never
  // has it held in memory.
  void exec_detached(const std::string& command) override;
  // How many bytes the routers sent on detached requests' channels, all dropped.
  std::size_t detached_bytes_dropped() const { return detached_dropped_; }
  std::string host_key_fingerprint() const override { return fingerprint_; }
  // Disconnects. Idempotent; exec afterwards throws DeviceError.
  void close() override;

 private:
  class Deadline;

  SshDevice(ssh_session_struct* session, std::string fingerprint, const SshOptions& options);
  void require_open(const std::string& command) const;
  // A channel with the exec request sent; with `wait_for_reply`, also accepted by the router.
  ssh_channel_struct* start(const std::string& command, const Deadline& deadline,
                            bool wait_for_reply);
  // Waits for socket activity until `deadline`; throws on time-out or a lost connection.
  void wait(const std::string& command, const Deadline& deadline);
  [[noreturn]] void fail_lost(const std::string& command) const;
  [[noreturn]] void fail_timeout(const std::string& command) const;
  std::size_t answer_limit(const std::string& command) const;
  // Reads and drops what the detached channels hold; frees those the router has ended.
  void drain_detached();

  ssh_session_struct* session_;
  ssh_event_struct* event_;
  std::string fingerprint_;
  SshOptions options_;
  // Channels of detached requests, released at close.
  std::vector<ssh_channel_struct*> detached_;
  std::size_t detached_dropped_ = 0;
};

// The connect function of the run over SSH with these time-outs. The router's address is looked
// up first (within the connect time-out; a name that cannot be found is a ConnectError), the
// connection goes to the address found (IPv4 first), and a host-key pin holds for every way of
// writing that address (pin_for).
ConnectFn make_ssh_connect(SshOptions options = {});

}  // namespace cpe
