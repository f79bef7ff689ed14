// Records runs in the history off the run's path: record() hands a run over and returns at once;
// a thread of the recorder's own commits it (gathering the runs handed over together into one
// commit, each still its own folder) and pushes the branch when a remote is set. A history that
// cannot be written or pushed never throws into the run: each run's outcome carries the warning
// "History not recorded: REASON" or "History not pushed: REASON" instead.
#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "history/history_push.h"
#include "history/run_record.h"

namespace cpe {

struct HistoryConfig {
  std::filesystem::path dir{};  // the history folder
  std::string remote{};         // where each commit is pushed; empty: nowhere
  PushOptions push{};
  // How long a branch another writer holds is waited for.
  std::chrono::milliseconds lock_wait = std::chrono::seconds(10);
};

struct RecordOutcome {
  bool recorded = false;
  bool pushed = false;                // false also when there is no remote
  std::string commit_id;              // of the commit that holds the run
  std::vector<std::string> warnings;  // "History not recorded: ...", "History not pushed: ..."
};

// What a wait for the recorder found.
struct RecorderFlush {
  bool finished = false;              // every run handed over is committed and pushed
  std::vector<std::string> warnings;  // every warning since the last flush, in order
};

class HistoryRecorder {
 public:
  explicit HistoryRecorder(HistoryConfig config);
  // Commits every run handed over and waits for a push under way, at most about 11 s in all
  // (a push still hanging then is left to end with the process).
  ~HistoryRecorder();
  HistoryRecorder(const HistoryRecorder&) = delete;
  HistoryRecorder& operator=(const HistoryRecorder&) = delete;

  // Hands `record` over; never blocks on the history. The future is ready once the run is
  // committed (and pushed, with a remote), or known not to be.
  std::shared_future<RecordOutcome> record(RunRecord record);

  // Waits at most `limit` for every run handed over so far to be committed and pushed.
  RecorderFlush flush(std::chrono::milliseconds limit);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

inline constexpr std::chrono::seconds kPushWaitAtExit{10};

}  // namespace cpe
