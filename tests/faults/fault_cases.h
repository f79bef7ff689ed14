// The fault matrix: each case is one way a whole run can go wrong (the router, the network, the
// dump, the save path, the Google Sheets service, the sign-in files), the setting it needs and
// how the run must end. The command line and the window run the same table (the window a subset).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clean_run.h"
#include "fake_google.h"
#include "fault_support.h"
#include "run/configuration_run.h"
#include "support/emulator_process.h"

namespace cpe::testing {

enum class SheetSource { csv, google };
// token.json in the run's folder: expired but refreshable, a live access token that the Sheets
// fake refuses, text that is not stored credentials, a FIFO nobody writes into, or no file.
enum class TokenFile { refreshable, refused, corrupt, fifo, absent };
// Where the dump is saved; an earlier file (or folder) is there before the run.
enum class SaveTarget { earlier_file, name_too_long, directory, missing_folder };

// What one case changes in an otherwise clean run of the V4 sheet on an AX 7501.
struct Scenario {
  std::vector<std::string> emulator_args;  // after --model AX7501 --log router.log
  std::optional<std::string> dump_text;    // served for "zycli cfgdump romd"
  bool closed_port = false;
  std::map<std::string, std::string> host_keys;  // settings.json "host_keys"
  std::string typed_password = kEmulatorPassword;
  double answer_timeout_s = 10;
  SheetSource sheet = SheetSource::csv;
  std::optional<CannedAnswer> sheets_answer;  // answered by the Sheets fake instead of the sheet
  std::string page = "cpe-config";
  TokenFile token = TokenFile::refreshable;
  bool credentials = true;
  double consent_wait_s = 300;  // how long the Google sign-in waits for the browser
  SaveTarget save = SaveTarget::earlier_file;
  bool privileges = true;
};

// How the run must end.
struct Expected {
  Expected(RunOutcome outcome, std::string head, std::string tail, std::string last_request = "",
           std::optional<std::vector<std::string>> received = std::nullopt)
      : outcome(outcome),
        head(std::move(head)),
        tail(std::move(tail)),
        last_request(std::move(last_request)),
        received(std::move(received)) {}

  RunOutcome outcome;
  // The message pane's last entry: `head`, text without a line break, `tail`.
  std::string head;
  std::string tail;
  // The request the router logged last; empty: the router received nothing.
  std::string last_request;
  // Everything the router logged, when a clean run tells it: the clean run's requests up to the
  // one that failed.
  std::optional<std::vector<std::string>> received;
};

// The clean run's requests up to and including the first one equal to `failed`.
std::vector<std::string> requests_until(const CleanRun& clean, const std::string& failed,
                                        std::size_t from = 0);

struct CaseContext {
  const CleanRun* clean = nullptr;  // set for the cases that need one
  std::filesystem::path save_path;
};

struct FaultCase {
  std::string name;          // the test's name
  bool in_window = false;    // also run from the window
  bool needs_clean = false;  // needs the requests of a clean run
  std::function<void(Scenario&, const CaseContext&)> arrange;
  std::function<Expected(const CaseContext&)> expect;
};

std::vector<FaultCase> fault_cases();
// The cases that also run from the window.
std::vector<FaultCase> window_fault_cases();

// Test names and failure messages show a case by its name.
inline void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(SheetSource source, std::ostream* os) {
  *os << (source == SheetSource::csv ? "csv" : "google");
}

// The access token that token.json holds before a refresh.
inline constexpr char kStaleAccessToken[] = "stale-access-SHOULD-NOT-LEAK";

// One case's world: the folder with settings.json, the sheet, the sign-in files and the earlier
// save file; the router (or a closed port); the Google fake when the sheet comes from Google.
class FaultRig {
 public:
  FaultRig(const RunFolder& folder, const Scenario& scenario);

  const std::string& port() const { return port_; }
  const std::string& sheet_address() const { return sheet_address_; }
  const std::filesystem::path& save_path() const { return save_path_; }
  // settings.json's text.
  const std::string& settings_text() const { return settings_text_; }
  FakeGoogle* google() const { return google_.get(); }

  std::vector<std::string> router_requests() const;
  // The secrets no output may hold: the router's password, its dump's passwords and Wi-Fi keys,
  // the OAuth tokens and the client secret.
  std::vector<std::string> secrets() const;
  // The earlier save file (or folder) and token.json as they must be after a failed run, and no
  // temporary file left beside either.
  void expect_files_unharmed() const;

 private:
  const RunFolder& folder_;
  Scenario scenario_;
  std::unique_ptr<FakeGoogle> google_;
  std::unique_ptr<EmulatorProcess> router_;
  std::unique_ptr<ClosedPort> closed_;
  std::string port_;
  std::string sheet_address_;
  std::filesystem::path save_path_;
  std::string settings_text_;
  std::string earlier_text_;
  std::string token_text_;
};

// A case made ready to run from any front end: its scenario arranged, after the clean run it
// compares with when it needs one (run in the case's folder, its files cleared away again).
class ArrangedCase {
 public:
  ArrangedCase(const FaultCase& c, const RunFolder& folder);
  ArrangedCase(const ArrangedCase&) = delete;
  ArrangedCase& operator=(const ArrangedCase&) = delete;

  const Scenario& scenario() const { return scenario_; }
  // What the case expects of a run against `rig` (the rig of scenario()).
  Expected expected_of(const FaultRig& rig);

 private:
  const FaultCase& case_;
  std::optional<CleanRun> clean_;
  CaseContext context_;
  Scenario scenario_;
};

// True when the router logged "sys atcd" and no export of the dump after it: the run cleared the
// router and did not reach its end, so it must say the router is partly configured.
bool left_partly_configured(const FaultRig& rig);

// The checks every faulty run passes, whatever front end ran it.
void expect_fault_end(const Expected& expected, RunOutcome outcome, const std::string& message_pane,
                      const std::vector<std::string>& transcripts, const FaultRig& rig);

}  // namespace cpe::testing
