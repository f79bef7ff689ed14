#include "run/cancellation.h"

#include <thread>

namespace cpe {

void CancelToken::cancel() {
  {
    const MutexLock lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

void CancelToken::cancel(std::string why) {
  {
    const MutexLock lock(mutex_);
    if (!cancelled_) why_ = std::move(why);
    cancelled_ = true;
  }
  changed_.notify_all();
}

bool CancelToken::cancelled() const {
  const MutexLock lock(mutex_);
  return cancelled_;
}

bool CancelToken::wait_for(std::chrono::milliseconds duration) const {
  MutexLock lock(mutex_);
  return lock.wait_for(changed_, duration, [this]() CPE_REQUIRES(mutex_) { return cancelled_; });
}

void CancelToken::hold() {
  const MutexLock lock(mutex_);
  held_ = true;
}

void CancelToken::release() {
  {
    const MutexLock lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

void CancelToken::wait_while_held() const {
  MutexLock lock(mutex_);
  lock.wait(changed_, [this]() CPE_REQUIRES(mutex_) { return !held_ || cancelled_; });
}

std::uint64_t CancelToken::begin_clearing(std::function<void()> on_hang_up) {
  MutexLock lock(mutex_);
  lock.wait(changed_, [this]() CPE_REQUIRES(mutex_) { return !held_ || cancelled_; });
  if (cancelled_) throw RunCancelled(stop_text_locked());
  clearing_ = true;
  if (!on_hang_up) return 0;
  const std::uint64_t key = next_key_++;
  on_hang_up_.emplace(key, std::move(on_hang_up));
  return key;
}

bool CancelToken::hang_up() {
  bool stopped = false;
  {
    const MutexLock lock(mutex_);
    stopped = !clearing_;
    if (stopped) {
      if (!cancelled_) hung_up_ = true;
      cancelled_ = true;
    } else {
      // Under the lock: forget_hang_ups returns only once no call is under way, so what the
      // call writes to is still there.
      for (const auto& [key, told] : on_hang_up_) told();
    }
  }
  if (stopped) changed_.notify_all();
  return stopped;
}

std::string CancelToken::stop_text() const {
  const MutexLock lock(mutex_);
  return stop_text_locked();
}

std::string CancelToken::stop_text_locked() const {
  if (hung_up_) return std::string(kHangUpStop);
  return why_.empty() ? std::string(RunCancelled().what()) : why_;
}

void CancelToken::tell_hang_up() {
  const MutexLock lock(mutex_);
  for (const auto& [key, told] : on_hang_up_) told();
}

void CancelToken::forget_hang_ups(std::uint64_t key) {
  const MutexLock lock(mutex_);
  on_hang_up_.erase(key);
}

SleepingPacer::SleepingPacer(double pace_scale, std::shared_ptr<const CancelToken> token)
    : pace_scale_(pace_scale), token_(std::move(token)) {}

void SleepingPacer::pause(std::chrono::milliseconds duration) {
  if (token_) token_->wait_while_held();
  const auto scaled = std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
      static_cast<double>(duration.count()) * pace_scale_));
  if (!token_) {
    std::this_thread::sleep_for(scaled);
  } else if (token_->wait_for(scaled)) {
    throw RunCancelled(token_->stop_text());
  }
}

CancellableDevice::CancellableDevice(std::unique_ptr<Device> inner,
                                     std::shared_ptr<const CancelToken> token)
    : inner_(std::move(inner)), token_(std::move(token)) {}

std::string CancellableDevice::exec(const std::string& command) {
  token_->wait_while_held();
  if (token_->cancelled()) throw RunCancelled(token_->stop_text());
  try {
    return inner_->exec(command);
  } catch (const RunCancelled&) {
    // The connection saw the stop while it waited for the answer; the token knows why.
    throw RunCancelled(token_->stop_text());
  }
}

void CancellableDevice::exec_detached(const std::string& command) {
  token_->wait_while_held();
  if (token_->cancelled()) throw RunCancelled(token_->stop_text());
  try {
    inner_->exec_detached(command);
  } catch (const RunCancelled&) {
    throw RunCancelled(token_->stop_text());
  }
}

std::string CancellableDevice::host_key_fingerprint() const {
  return inner_->host_key_fingerprint();
}

void CancellableDevice::close() { inner_->close(); }

}  // namespace cpe
