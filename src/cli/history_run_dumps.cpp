#include "cli/history_run_dumps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "history/history_store.h"

namespace cpe {

HistoryRunDumps::HistoryRunDumps(std::filesystem::path history_dir)
    : history_dir_(std::move(history_dir)) {}

HistoryRunDumps::~HistoryRunDumps() {
  if (scratch_.empty()) return;
  std::error_code ignored;  // a temporary folder left behind costs nothing but space
  std::filesystem::remove_all(scratch_, ignored);
}

RunDumpFiles HistoryRunDumps::operator()(const std::string& run_id) {
  if (scratch_.empty()) {
    // The customer's configuration is taken out only into a folder of the user's own.
    std::string pattern = (std::filesystem::temp_directory_path() / "cpe-diff-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      throw std::runtime_error("no temporary folder for the dumps of run " + run_id + ": " +
                               std::strerror(errno));
    }
    scratch_ = name.data();
  }
  std::optional<ExtractedRunDumps> found;
  try {
    found = extract_run_dumps(history_dir_, run_id, scratch_);
  } catch (const std::exception& e) {
    throw std::runtime_error("the history " + history_dir_.string() + ": " + e.what());
  }
  if (!found) {
    throw std::runtime_error("the history " + history_dir_.string() + " holds no run " + run_id);
  }
  RunDumpFiles files;
  if (!found->before.empty()) files.before = found->before;
  if (!found->after.empty()) files.after = found->after;
  return files;
}

}  // namespace cpe
