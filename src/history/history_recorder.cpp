#include "history/history_recorder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <thread>

#include "history/history_store.h"
#include "threads/mutex.h"

namespace cpe {

namespace {

struct Pending {
  RunRecord record;
  std::promise<RecordOutcome> promise;
};

constexpr std::string_view kNotRecorded = "History not recorded: ";
constexpr std::string_view kNotPushed = "History not pushed: ";

}  // namespace

struct HistoryRecorder::State {
  explicit State(HistoryConfig given) : config(std::move(given)) {}

  const HistoryConfig config;
  Mutex mutex;
  std::condition_variable changed;
  std::deque<Pending> queue CPE_GUARDED_BY(mutex);
  std::size_t in_progress CPE_GUARDED_BY(mutex) = 0;
  bool stopping CPE_GUARDED_BY(mutex) = false;
  bool worker_done CPE_GUARDED_BY(mutex) = false;
  std::vector<std::string> warnings CPE_GUARDED_BY(mutex);
  // Set when the recorder is destroyed with a push still under way: the push gives up.
  std::atomic<bool> abandon{false};

  void run();
  void process(std::vector<Pending>& batch, std::optional<HistoryStore>& store);
};

namespace {

std::string reason_of(const std::exception& e) { return e.what(); }

}  // namespace

void HistoryRecorder::State::run() {
  std::optional<HistoryStore> store;
  while (true) {
    std::vector<Pending> batch;
    {
      MutexLock lock(mutex);
      lock.wait(changed, [this]() CPE_REQUIRES(mutex) { return !queue.empty() || stopping; });
      if (queue.empty()) break;
      while (!queue.empty()) {
        batch.push_back(std::move(queue.front()));
        queue.pop_front();
      }
      in_progress = batch.size();
    }
    process(batch, store);
  }
  store.reset();
  MutexLock lock(mutex);
  worker_done = true;
  changed.notify_all();
}

void HistoryRecorder::State::process(std::vector<Pending>& batch,
                                     std::optional<HistoryStore>& store) {
  std::vector<RecordOutcome> outcomes(batch.size());
  const auto not_recorded = [&](std::size_t i, const std::string& reason) {
    outcomes[i].warnings.push_back(std::string(kNotRecorded) + reason);
  };

  if (!store) {
    try {
      store = HistoryStore::open_or_create(config.dir);
    } catch (const std::exception& e) {
      for (std::size_t i = 0; i < batch.size(); ++i) not_recorded(i, reason_of(e));
    }
  }

  std::vector<std::string> committed_branches;
  if (store) {
    // One commit per workstation among the runs handed over together.
    std::map<std::string, std::vector<std::size_t>> by_branch;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      by_branch[workstation_branch(batch[i].record.workstation)].push_back(i);
    }
    const auto commit = [&](const std::vector<std::size_t>& which) {
      std::vector<RunRecord> records;
      records.reserve(which.size());
      for (const std::size_t i : which) records.push_back(batch[i].record);
      const CommitOutcome done = store->commit(records, config.lock_wait);
      for (const std::size_t i : which) {
        outcomes[i].recorded = true;
        outcomes[i].commit_id = done.commit_id;
      }
      for (const std::string& note : done.notes) {
        // The note names the run it belongs to.
        for (const std::size_t i : which) {
          if (note.rfind(batch[i].record.run_id + ":", 0) == 0) {
            outcomes[i].warnings.push_back(std::string(kNotRecorded) + note);
          }
        }
      }
      return done.branch;
    };
    for (const auto& [branch, which] : by_branch) {
      try {
        committed_branches.push_back(commit(which));
      } catch (const std::invalid_argument& e) {
        if (which.size() == 1) {
          not_recorded(which.front(), reason_of(e));
          continue;
        }
        // A run that cannot be stored (no RUN-ID, no report) must not keep the others out: each
        // on its own.
        bool any = false;
        for (const std::size_t i : which) {
          try {
            commit({i});
            any = true;
          } catch (const std::exception& single) {
            not_recorded(i, reason_of(single));
          }
        }
        if (any) committed_branches.push_back(branch);
      } catch (const std::exception& e) {
        // The history itself failed (locked, unwritable, corrupt): every run of the commit.
        for (const std::size_t i : which) not_recorded(i, reason_of(e));
      }
    }
    // A store that failed may be broken for good (its folder removed): opened afresh next time.
    bool failed = false;
    for (const RecordOutcome& outcome : outcomes) failed = failed || !outcome.recorded;
    if (failed) store.reset();
  }

  if (store && !config.remote.empty() && !committed_branches.empty()) {
    PushOptions options = config.push;
    const std::function<bool()> caller_stop = options.stop;
    options.stop = [this, caller_stop] { return abandon.load() || (caller_stop && caller_stop()); };
    std::string failure;
    try {
      push_branches(*store, config.remote, committed_branches, options);
    } catch (const std::exception& e) {
      failure = reason_of(e);
    }
    for (RecordOutcome& outcome : outcomes) {
      if (!outcome.recorded) continue;
      if (failure.empty()) {
        outcome.pushed = true;
      } else {
        outcome.warnings.push_back(std::string(kNotPushed) + failure);
      }
    }
  }

  {
    MutexLock lock(mutex);
    // A push failure shared by several runs is said once.
    for (const RecordOutcome& outcome : outcomes) {
      for (const std::string& warning : outcome.warnings) {
        if (warning.rfind(kNotPushed, 0) == 0 && !warnings.empty() && warnings.back() == warning) {
          continue;
        }
        warnings.push_back(warning);
      }
    }
    in_progress = 0;
    changed.notify_all();
  }
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].promise.set_value(outcomes[i]);
}

HistoryRecorder::HistoryRecorder(HistoryConfig config)
    : state_(std::make_shared<State>(std::move(config))) {
  // The thread shares the state, so that a push that never ends can outlive the recorder.
  std::thread([state = state_] { state->run(); }).detach();
}

HistoryRecorder::~HistoryRecorder() {
  MutexLock lock(state_->mutex);
  state_->stopping = true;
  state_->changed.notify_all();
  const bool done =
      lock.wait_for(state_->changed, kPushWaitAtExit,
                    [this]() CPE_NO_THREAD_SAFETY_ANALYSIS { return state_->worker_done; });
  if (done) return;
  state_->abandon = true;
  lock.wait_for(state_->changed, std::chrono::seconds(1),
                [this]() CPE_NO_THREAD_SAFETY_ANALYSIS { return state_->worker_done; });
}

std::shared_future<RecordOutcome> HistoryRecorder::record(RunRecord record) {
  Pending pending{std::move(record), {}};
  std::shared_future<RecordOutcome> outcome = pending.promise.get_future().share();
  MutexLock lock(state_->mutex);
  state_->queue.push_back(std::move(pending));
  state_->changed.notify_all();
  return outcome;
}

RecorderFlush HistoryRecorder::flush(std::chrono::milliseconds limit) {
  MutexLock lock(state_->mutex);
  RecorderFlush result;
  result.finished = lock.wait_for(state_->changed, limit, [this]() CPE_NO_THREAD_SAFETY_ANALYSIS {
    return state_->queue.empty() && state_->in_progress == 0;
  });
  result.warnings = std::move(state_->warnings);
  state_->warnings.clear();
  return result;
}

}  // namespace cpe
