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
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGUSR2);  // wakes the watcher when the run is over
  return set;
}

}  // namespace

SignalStop::SignalStop(std::shared_ptr<CancelToken> token, std::function<void()> on_hang_up) {
  if (!on_hang_up) on_hang_up = [token] { token->hang_up(); };
  // Blocked in this thread before any other starts, so only the watcher receives them.
  const sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher_ = std::thread([set, token = std::move(token), on_hang_up = std::move(on_hang_up)] {
    bool asked = false;
    while (true) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0 || signal == SIGUSR2) return;
      if (signal == SIGHUP) {
        on_hang_up();
        continue;
      }
      if (asked) std::_Exit(130);
      asked = true;
      std::cerr << "\nStopping within a second (Ctrl-C again to quit at once)\n";
      // A supervisor's stop is told apart from the operator's in every line that names the end.
      if (signal == SIGTERM) {
        token->cancel(std::string(kTerminatedStop));
      } else {
        token->cancel();
      }
    }
  });
}

SignalStop::~SignalStop() {
  pthread_kill(watcher_.native_handle(), SIGUSR2);
  watcher_.join();
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace cpe
