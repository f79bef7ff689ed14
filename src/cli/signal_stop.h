// Ctrl-C or SIGTERM during a run asks the run to stop at its next pause or command, so the
// router is left between two commands and the connection is closed, rather than cut mid-way.
// A second signal ends the process at once.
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
