// The run's last word on what it changed: the router's dump before clearing (as kept on disk)
// against the export's cleaned dump, counted as `cpe-configure diff` counts them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dump_diff.h"
#include "core/dump_tree.h"

namespace cpe {

inline constexpr std::string_view kDumpChangedStart = "The router's dump changed: ";

// The differences between the dump kept at `before_path` and `after`, members at the `ignore`
// pointers left out; nullopt (with the reason in `why_not`) when the kept dump cannot be read
// back or a pointer is bad.
std::optional<DiffCounts> dump_change(const std::string& before_path, const DumpTree& after,
                                      const std::vector<std::string>& ignore, std::string& why_not);

// "The router's dump changed: N changed, M added, K removed", and " (cpe-configure diff RUN-ID)"
// when the run is in the history, where that command finds it.
std::string dump_change_line(const DiffCounts& counts, const std::string& run_id_in_history);

}  // namespace cpe
