// The life of the window's one run (or sheet check) at a time, apart from the widgets: its worker
// thread, its stop token and the flags the window asks. The window's thread calls every member
// but mark_router_touched(), which the run's thread calls, and router_touched().
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "run/cancellation.h"

namespace cpe {

class RunController {
 public:
  RunController() = default;
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;
  // The window stops and waits for its run before it goes (stop_and_wait); a worker still
  // running here is a fault of the window's, and is waited for rather than left running.
  ~RunController();

  bool in_progress() const { return in_progress_; }
  bool stop_requested() const { return stop_requested_; }
  // True once the run has sent its first command to the router.
  bool router_touched() const { return router_touched_; }
  void mark_router_touched() { router_touched_ = true; }

  // Starts `work` on a worker thread with a new stop token. `work` must hand its end to the
  // window's thread (which then calls finish()) as its last step. Nothing when a run is in
  // progress.
  void start(std::function<void(const std::shared_ptr<CancelToken>&)> work);
  // Tells the run to stop at its next pause, command or Google wait; once per run.
  void request_stop();
  // The run waits at its next pause or command until release() (or a stop): the stop question
  // is open. Nothing when no run is in progress.
  void hold();
  void release();
  // On the window's thread, once the worker has handed over its end: joins it; the controller is
  // idle again.
  void finish();
  // Stops a run in progress and waits for its worker, calling `serve_events` meanwhile (the
  // worker's last pane lines are carried out on the window's thread).
  void stop_and_wait(const std::function<void()>& serve_events);

 private:
  std::thread worker_;
  std::shared_ptr<CancelToken> cancel_;
  std::atomic<bool> worker_done_{false};
  std::atomic<bool> router_touched_{false};
  bool in_progress_ = false;
  bool stop_requested_ = false;
};

}  // namespace cpe
