// Stopping a run from another thread: the operator's request is seen at the run's next pause
// or next command, which then throw RunCancelled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>

#include "ports/ports.h"
#include "threads/mutex.h"

namespace cpe {

// Shared between the thread that asks for the stop and the run's thread.
class CancelToken {
 public:
  void cancel();
  bool cancelled() const;
  // Waits up to `duration`; returns true at once when the stop was asked for.
  bool wait_for(std::chrono::milliseconds duration) const;

 private:
  mutable Mutex mutex_;
  mutable std::condition_variable changed_;
  bool cancelled_ CPE_GUARDED_BY(mutex_) = false;
};

// Real sleeps, scaled by `pace_scale` (1 = the router's pacing, 0 = no waiting).
class SleepingPacer : public Pacer {
 public:
  SleepingPacer(double pace_scale, std::shared_ptr<const CancelToken> token);
  void pause(std::chrono::milliseconds duration) override;

 private:
  double pace_scale_;
  std::shared_ptr<const CancelToken> token_;
};

// Passes every request to `inner`, refusing new ones once the stop was asked for.
class CancellableDevice : public Device {
 public:
  CancellableDevice(std::unique_ptr<Device> inner, std::shared_ptr<const CancelToken> token);
  std::string exec(const std::string& command) override;
  void exec_detached(const std::string& command) override;
  std::string host_key_fingerprint() const override;
  void close() override;

 private:
  std::unique_ptr<Device> inner_;
  std::shared_ptr<const CancelToken> token_;
};

}  // namespace cpe
