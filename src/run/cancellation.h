// Stopping a run from another thread: the operator's request is seen at the run's next pause
// or next command, which then throw RunCancelled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ports/ports.h"
#include "threads/mutex.h"

namespace cpe {

inline constexpr std::string_view kHangUpStop =
    "the terminal hung up before the router was cleared; nothing was sent to it";

// What a stop from a supervisor (systemd, a job runner) ends the run with, so that its log tells
// it from the operator's Ctrl-C or the window's Stop.
inline constexpr std::string_view kTerminatedStop = "the run was stopped by SIGTERM";

// Shared between the thread that asks for the stop and the run's thread.
class CancelToken {
 public:
  void cancel();
  // The stop asked for with its own reason (kTerminatedStop): stop_text gives `why` instead of the
  // operator's text. The first stop's reason stands.
  void cancel(std::string why);
  bool cancelled() const;
  // Waits up to `duration`; returns true at once when the stop was asked for.
  bool wait_for(std::chrono::milliseconds duration) const;

  // Called by the run just before it sends "sys atcd": throws RunCancelled when the stop was
  // asked for already (nothing has been sent), else marks the router as being cleared, so that
  // a later hang_up() lets the run go on, and registers `on_hang_up` (when given) as what a later
  // hang-up calls, in the same step, so that no hang-up falls between the two. Returns the key
  // that forget_hang_ups takes (0: nothing registered).
  std::uint64_t begin_clearing(std::function<void()> on_hang_up = {});
  // The terminal went away (SIGHUP). Before the router is cleared, the run is stopped (true);
  // after, a run that stopped now would leave the router cleared and unconfigured, so it goes
  // on and what begin_clearing registered is told instead (false).
  bool hang_up();
  // A hang-up that stops nothing, for front ends whose runs all go on (batch: several runs share
  // the token): every run that has cleared its router and is still registered is told.
  void tell_hang_up();
  // While held (the window's stop question is open), the run waits at its next command or pause,
  // so that what the question says stays true; a stop ends the wait.
  void hold();
  void release();
  // Returns once the token is not held or the stop has been asked for.
  void wait_while_held() const;

  // The text of the RunCancelled that the stop ends the run with.
  std::string stop_text() const;
  // Unregisters what begin_clearing registered under `key`. Once it returns, no call of it is
  // under way: the registered functions are called from the thread that saw the hang-up, while
  // the token is locked (they must not call the token).
  void forget_hang_ups(std::uint64_t key);

 private:
  std::string stop_text_locked() const CPE_REQUIRES(mutex_);

  mutable Mutex mutex_;
  mutable std::condition_variable changed_;
  bool cancelled_ CPE_GUARDED_BY(mutex_) = false;
  bool clearing_ CPE_GUARDED_BY(mutex_) = false;
  bool held_ CPE_GUARDED_BY(mutex_) = false;
  bool hung_up_ CPE_GUARDED_BY(mutex_) = false;  // before clearing: the stop's reason
  std::string why_ CPE_GUARDED_BY(mutex_);       // a reason given with cancel(why)
  std::map<std::uint64_t, std::function<void()>> on_hang_up_ CPE_GUARDED_BY(mutex_);
  std::uint64_t next_key_ CPE_GUARDED_BY(mutex_) = 1;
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
