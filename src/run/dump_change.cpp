#include "run/dump_change.h"

#include <exception>

#include "core/romd_dump.h"
#include "files/whole_file.h"
#include "run/dump_reading.h"

namespace cpe {

std::optional<DiffCounts> dump_change(const std::string& before_path, const DumpTree& after,
                                      const std::vector<std::string>& ignore,
                                      std::string& why_not) {
  try {
    const DiffIgnore left_out(ignore);
    // The kept file is the saved form the export writes: within the export's own bounds.
    const DumpTree before = parse_romd_dump(read_whole_file(before_path, kMaxSavedDumpBytes));
    return walk_dump_differences(before.root(), after.root(), left_out, {});
  } catch (const std::exception& e) {
    why_not = e.what();
    return std::nullopt;
  }
}

std::string dump_change_line(const DiffCounts& counts, const std::string& run_id_in_history) {
  std::string line = std::string(kDumpChangedStart) + diff_counts_text(counts);
  if (!run_id_in_history.empty()) line += " (cpe-configure diff " + run_id_in_history + ")";
  return line;
}

}  // namespace cpe
