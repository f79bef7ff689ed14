// A clean run against a fresh zyxel-emulator, whose requests tell the fault cases where each
// section begins: the number of a drop-after option that lands in section k is read from it
// rather than written into a test.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace cpe::testing {

struct CleanRun {
  // What the emulator's --log received, one line per exec request, in order.
  std::vector<std::string> requests;
  // starts[k - 1]: the requests sent before section k (1 to 13) began; starts[13]: before the
  // export asked for the save path.
  std::array<std::size_t, 14> starts{};

  // The first request of section k, or of the export for k = 14.
  const std::string& first_request_of(int k) const { return requests.at(starts.at(k - 1)); }
  // The first request that holds `text`.
  const std::string& first_request_holding(const std::string& text) const;
};

// Runs the AX 7501 and the V4 `sheet_csv` over SSH against a zyxel-emulator started with
// --log `log_path`, in this process and without pacing. Fails the test when the run does not
// complete or the log disagrees with what was sent.
CleanRun clean_run(const std::filesystem::path& sheet_csv, const std::filesystem::path& log_path);

}  // namespace cpe::testing
