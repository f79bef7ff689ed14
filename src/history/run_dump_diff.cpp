#include "history/run_dump_diff.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/dump_to_compare.h"
#include "history/run_files.h"

namespace cpe {
namespace {

// Thrown through the reader and the walk when a stop is asked for.
struct Stopped {};

std::string sentence(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::optional<RunDumpDiff> run_dump_diff(StoredRunFolder run, const std::string& run_id,
                                         const DiffIgnore& ignore, const std::stop_token& stop) {
  // Worded as `cpe-configure diff RUN-ID` words them.
  const struct {
    std::string_view file;
    std::string which;
  } sides[] = {{kBeforeDumpName, "before clearing"}, {kAfterDumpName, "read at the end"}};
  for (const auto& side : sides) {
    if (run.file(side.file) == nullptr) {
      return RunDumpDiff{"Run " + run_id + " kept no dump " + side.which, std::nullopt};
    }
  }
  const auto poll = [&stop] {
    if (stop.stop_requested()) throw Stopped{};
  };
  try {
    DumpTree trees[2];
    for (int i = 0; i < 2; ++i) {
      // The run is ours: its text goes into the tree rather than being copied.
      auto file = std::find_if(run.files.begin(), run.files.end(),
                               [&](const RunFile& f) { return f.name == sides[i].file; });
      trees[i] = read_dump_to_compare(std::move(file->content),
                                      "the dump " + sides[i].which + " of run " + run_id, poll);
    }
    RunDumpDiff diff;
    diff.counts = walk_dump_differences(trees[0].root(), trees[1].root(), ignore,
                                        [&](const DumpDifference& difference) {
                                          poll();
                                          diff.text += difference_line(difference);
                                          diff.text += '\n';
                                        });
    diff.text += diff_counts_text(*diff.counts);
    return diff;
  } catch (const DumpInputError& e) {
    return RunDumpDiff{sentence(e.what()), std::nullopt};
  } catch (const Stopped&) {
    return std::nullopt;
  }
}

}  // namespace cpe
