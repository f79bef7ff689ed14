// How a window run reaches the history of visits: made at the run's start with the settings read
// then, it adds to the run's services what the history needs and, once the run has ended, hands
// the run's record to the history, which commits (and pushes) it off the window's way.
#pragma once

#include <future>
#include <optional>

#include "history/history_recorder.h"
#include "run/run_job.h"

namespace cpe {

class RunRecording {
 public:
  virtual ~RunRecording() = default;
  // Before the run: its services keep the export's cleaned dump and say that the run goes into
  // the history.
  virtual void attach(JobServices& services) = 0;
  // After the run: hands its record over and returns at once; the future tells how the commit
  // (and the push) went. Nothing for a run that never logged in to the router.
  virtual std::optional<std::shared_future<RecordOutcome>> ended(const RunInputs& inputs,
                                                                 const JobReport& report) = 0;
};

}  // namespace cpe
