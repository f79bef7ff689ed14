#include "cli/signal_stop.h"

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace cpe {
namespace {

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR2);  // wakes the watcher when the run is over
  return set;
}

}  // namespace

SignalStop::SignalStop(std::shared_ptr<CancelToken> token) {
  // Blocked in this thread before any other starts, so only the watcher receives them.
  const sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher_ = std::thread([set, token = std::move(token)] {
    bool asked = false;
    while (true) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0 || signal == SIGUSR2) return;
      if (asked) std::_Exit(130);
      asked = true;
      std::cerr << "\nStopping within a second (Ctrl-C again to quit at once)\n";
      token->cancel();
    }
  });
}

SignalStop::~SignalStop() {
  pthread_kill(watcher_.native_handle(), SIGUSR2);
  watcher_.join();
}

}  // namespace cpe
