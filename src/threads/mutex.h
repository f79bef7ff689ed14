// A mutex that says what it guards. Data members name their mutex with CPE_GUARDED_BY and
// functions that must be called with it held say so with CPE_REQUIRES; Clang's thread-safety
// analysis (-Wthread-safety, `make thread-safety`) then rejects an access without the lock. Other
// compilers see a plain std::mutex.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define CPE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define CPE_THREAD_ANNOTATION(x)
#endif

#define CPE_CAPABILITY(x) CPE_THREAD_ANNOTATION(capability(x))
#define CPE_SCOPED_CAPABILITY CPE_THREAD_ANNOTATION(scoped_lockable)
#define CPE_GUARDED_BY(x) CPE_THREAD_ANNOTATION(guarded_by(x))
#define CPE_ACQUIRE(...) CPE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define CPE_RELEASE(...) CPE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define CPE_REQUIRES(...) CPE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define CPE_EXCLUDES(...) CPE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// For a constructor's or destructor's work, when no other thread can see the object yet or any
// more.
#define CPE_NO_THREAD_SAFETY_ANALYSIS CPE_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace cpe {

class CPE_CAPABILITY("mutex") Mutex {
 public:
  void lock() CPE_ACQUIRE() { mutex_.lock(); }
  void unlock() CPE_RELEASE() { mutex_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds `mutex` for its scope; a condition variable's wait gives it up meanwhile.
class CPE_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) CPE_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() CPE_RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Waits on `changed` until `done()` holds; `done` runs with the mutex held.
  template <typename Done>
  void wait(std::condition_variable& changed, Done done) {
    changed.wait(lock_, done);
  }
  // The same for at most `limit`; false when `done()` still does not hold.
  template <typename Rep, typename Period, typename Done>
  bool wait_for(std::condition_variable& changed, std::chrono::duration<Rep, Period> limit,
                Done done) {
    return changed.wait_for(lock_, limit, done);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace cpe
