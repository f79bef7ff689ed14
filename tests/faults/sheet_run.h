// `cpe-configure run` of a sheet against a zyxel-emulator on 127.0.0.1, as the probes use it: the
// grid written as the folder's sheet.csv, no pacing, the password from the environment, the dump
// saved as config.json, diagnostics in stderr.txt. The router's log (router.log) holds every
// request it received.
#pragma once

#include <string>
#include <vector>

#include "core/grid_rows.h"
#include "fault_support.h"
#include "support/child_process.h"
#include "support/emulator_process.h"

namespace cpe::testing {

struct SheetRun {
  std::vector<std::string> args = {};           // after cpe-configure run's own
  std::vector<std::string> emulator_args = {};  // after --model and --log
  std::string model = "AX7501";
  std::string practice = "V4";
  bool save = true;  // --save config.json
};

inline RunResult run_sheet_on_emulator(const RunFolder& folder, const Grid& grid,
                                       const SheetRun& how = {}) {
  write_text(folder / "sheet.csv", to_csv(grid));
  write_text(folder / "settings.json", R"({"pace_scale": 0, "answer_timeout_s": 10})");
  std::vector<std::string> emulator_args = {"--model", how.model, "--log",
                                            (folder / "router.log").string()};
  emulator_args.insert(emulator_args.end(), how.emulator_args.begin(), how.emulator_args.end());
  EmulatorProcess router(emulator_args);
  std::vector<std::string> argv = {"env",
                                   "-C",
                                   folder.path().string(),
                                   CPE_CONFIGURE,
                                   "run",
                                   "--practice",
                                   how.practice,
                                   "--device",
                                   how.model,
                                   "--router",
                                   "127.0.0.1",
                                   "--port",
                                   router.port(),
                                   "--sheet",
                                   (folder / "sheet.csv").string(),
                                   "--password-env",
                                   "CPE_PROBE_PASSWORD",
                                   "--verbose"};
  if (how.save) {
    argv.push_back("--save");
    argv.push_back((folder / "config.json").string());
  }
  argv.insert(argv.end(), how.args.begin(), how.args.end());
  return run_program(argv, {std::string("CPE_PROBE_PASSWORD=") + kEmulatorPassword},
                     std::chrono::seconds(60), (folder / "stderr.txt").string());
}

// How often `part` occurs in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace cpe::testing
