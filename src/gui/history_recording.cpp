#include "gui/history_recording.h"

#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "run/exit_status.h"
#include "run/job_result.h"
#include "run/run_report.h"
#include "threads/mutex.h"
#include "wiring/run_history.h"
#include "wiring/utc_stamp.h"

namespace cpe {
namespace {

// The recorders of the histories the window's runs went to, kept while the window lives.
class Recorders {
 public:
  std::shared_ptr<HistoryRecorder> of(const Settings& settings) {
    const MutexLock lock(mutex_);
    auto& recorder = recorders_[{settings.history_dir, settings.history_remote}];
    if (!recorder) {
      recorder = std::make_shared<HistoryRecorder>(
          HistoryConfig{settings.history_dir, settings.history_remote});
    }
    return recorder;
  }

 private:
  Mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<HistoryRecorder>> recorders_
      CPE_GUARDED_BY(mutex_);
};

class WindowRunRecording final : public RunRecording {
 public:
  explicit WindowRunRecording(std::shared_ptr<HistoryRecorder> recorder)
      : recorder_(std::move(recorder)),
        started_(std::chrono::system_clock::now()),
        started_at_(utc_stamp(started_)) {}

  void attach(JobServices& services) override { captured_.attach(services); }

  std::optional<std::shared_future<RecordOutcome>> ended(const RunInputs& inputs,
                                                         const JobReport& report) override {
    // The report of `cpe-configure run` for the same run: a job without a line in a jobs file.
    BatchResult run;
    run.job.inputs = inputs;
    run.job.inputs.router_password.clear();
    run.job.sheet = inputs.sheet_address;
    run.report = report;
    run.started_at = started_at_;
    const int status = exit_status(report.result.outcome);
    std::optional<RunRecord> record = captured_.record(run.job.inputs, run.job.sheet, report,
                                                       run_report_json(run, status), started_);
    if (!record) return std::nullopt;
    return recorder_->record(std::move(*record));
  }

 private:
  std::shared_ptr<HistoryRecorder> recorder_;
  RunHistoryCapture captured_;
  std::chrono::system_clock::time_point started_;
  std::string started_at_;
};

}  // namespace

std::function<std::unique_ptr<RunRecording>(const Settings&)> window_history_recording() {
  return [recorders = std::make_shared<Recorders>()](
             const Settings& settings) -> std::unique_ptr<RunRecording> {
    if (settings.history_dir.empty()) return nullptr;
    return std::make_unique<WindowRunRecording>(recorders->of(settings));
  };
}

}  // namespace cpe
