// What the history keeps of one run, gathered on the way: the export's cleaned dump (through the
// hook set on the job's services) and, once the run has ended, its record for the recorder
// (history/history_recorder.h). The front ends use it the same way for `run`, each `batch` job
// and each window run.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/models.h"
#include "history/run_record.h"
#include "run/run_job.h"

namespace cpe {

class RunHistoryCapture {
 public:
  RunHistoryCapture();

  // Keeps the export's cleaned dump of every run with these services (after the hook already
  // set there, if any), and tells the run that it goes into the history.
  void attach(JobServices& services) const;

  // The record of the run `report` ended, begun at `started` with `inputs` (the password is not
  // read) for the sheet `sheet` as named, its report `report_json` in the job form of
  // `run --report`; nullopt for a run that never logged in to the router.
  std::optional<RunRecord> record(const RunInputs& inputs, const std::string& sheet,
                                  const JobReport& report, std::string report_json,
                                  std::chrono::system_clock::time_point started) const;

 private:
  std::shared_ptr<std::string> after_json_;  // compact JSON of the last export's cleaned dump
};

}  // namespace cpe
