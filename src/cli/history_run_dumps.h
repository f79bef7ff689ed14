// The dumps of a run of the history for `diff RUN-ID`: taken out of the history into a private
// temporary folder (0700) that lives as long as this object.
#pragma once

#include <filesystem>
#include <string>

#include "cli/commands.h"

namespace cpe {

class HistoryRunDumps {
 public:
  explicit HistoryRunDumps(std::filesystem::path history_dir);
  ~HistoryRunDumps();
  HistoryRunDumps(const HistoryRunDumps&) = delete;
  HistoryRunDumps& operator=(const HistoryRunDumps&) = delete;

  // The run's dumps; throws std::runtime_error naming the run when the history holds none by that
  // RUN-ID or cannot be read.
  RunDumpFiles operator()(const std::string& run_id);

 private:
  std::filesystem::path history_dir_;
  std::filesystem::path scratch_;  // made on first use
};

}  // namespace cpe
