// Ctrl-C or SIGTERM during a run asks the run to stop: at its next pause or command, or within a
// second while it waits for the router or for Google; the connection is then closed in order.
// A second signal ends the process at once (exit status 130).
#pragma once

#include <memory>
#include <thread>

#include "run/cancellation.h"

namespace cpe {

class SignalStop {
 public:
  explicit SignalStop(std::shared_ptr<CancelToken> token);
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

 private:
  std::thread watcher_;
};

}  // namespace cpe
