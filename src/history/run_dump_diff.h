// The difference of one run's two dumps, the one before clearing and the one read at the end, as
// the window shows it for a run of the history: one line per difference as `cpe-configure diff
// RUN-ID` prints it, then the counts. The dumps are read from the history's blobs in memory, so no
// customer's configuration is written anywhere to be compared.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "core/dump_diff.h"
#include "history/history_store.h"

namespace cpe {

struct RunDumpDiff {
  // The lines, one difference each then "N changed, M added, K removed"; or the one line that says
  // why the run cannot be compared ("Run RUN-ID kept no dump before clearing").
  std::string text;
  // None when the run could not be compared.
  std::optional<DiffCounts> counts;
};

// The difference of `run`'s before.json and after.json, members matching `ignore` left out.
// nullopt once `stop` is asked for (checked while the dumps are read and compared).
std::optional<RunDumpDiff> run_dump_diff(StoredRunFolder run, const std::string& run_id,
                                         const DiffIgnore& ignore,
                                         const std::stop_token& stop = {});

}  // namespace cpe
