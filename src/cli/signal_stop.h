// Ctrl-C or SIGTERM during a run asks the run to stop: at its next pause or command, or within a
// second while it waits for the router or for Google; the connection is then closed in order.
// A second signal ends the process at once (exit status 130). SIGHUP (the terminal, or the SSH
// session to the jump host, went away) is no stop of the operator's: what it does is the front
// end's `on_hang_up`.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "run/cancellation.h"

namespace cpe {

class SignalStop {
 public:
  // Without `on_hang_up`, SIGHUP does what CancelToken::hang_up does to `token`.
  explicit SignalStop(std::shared_ptr<CancelToken> token, std::function<void()> on_hang_up = {});
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

 private:
  std::thread watcher_;
};

// Writes to a closed pipe fail with EPIPE instead of ending the process: a run that has cleared
// the router must reach its end when whatever reads its output goes away.
void ignore_broken_pipes();

}  // namespace cpe
