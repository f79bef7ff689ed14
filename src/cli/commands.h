// The subcommands of cpe-configure: `preview` (a whole run against the in-process router
// emulator), `run` (a real run over SSH), `batch` (many runs from a jobs file), `diff` (what
// changed between two dumps) and `history` (the runs the history holds). Each returns the
// process's exit status.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_options.h"

namespace cpe {

struct PreviewArgs {
  std::string practice;
  std::string device;
  std::string sheet;  // a CSV file, a Google Sheets address or a document id
  std::string page = "cpe-config";
  std::optional<std::string> interfaces;  // comma-separated; empty text: none
  bool accept_all = false;
  std::string print;  // "", "commands", "log" or "message"
  std::string romd;   // file answered to the dump command; empty: the emulator's dump
  bool privileges = false;
  std::string save;      // the save dialog's answer; empty: cancelled
  bool explain = false;  // the cells under each command (human output only)
  bool verbose = false;
  bool quiet = false;       // only the outcome, the problems and what ended the run
  bool page_given = false;  // --page was on the command line (refused with a CSV sheet)
};

struct CheckArgs {
  std::string practice;
  std::string device;
  std::string sheet;
  std::string page = "cpe-config";
  std::string format = "text";  // or "json"
  bool page_given = false;
};

struct RouterRunArgs {
  std::string practice;
  std::string device;
  std::string router;
  std::string port = "22";
  std::string user = "root";
  std::string sheet;
  std::string page = "cpe-config";
  std::string save;
  bool privileges = false;
  std::string password_env;
  std::string password_file;
  bool allow_empty_password = false;  // log in with an empty password instead of refusing it
  std::string host_key;               // "SHA256:..." the router must present; empty: any
  bool verbose = false;
  bool force = false;  // clear and configure the router although the sheet check found problems
  std::string report;  // where the run's JSON result goes; "-": standard output; empty: nowhere
  bool quiet = false;  // only the outcome, the problems and what ended the run
  bool check = false;  // only the sheet check, with these options; nothing connects
  bool page_given = false;
  // Why the parser refused the command line (said already); the run then only writes its report.
  std::string refused_arguments;
  SettingsArgs settings;
};

struct BatchArgs {
  std::string jobs_file;
  int parallel = 1;
  std::string report = "batch-report.json";
  std::string failed_jobs;  // where the jobs that did not complete go; empty: nowhere
  int retries = 2;          // further attempts after a connect failure or a lost connection
  bool verbose = false;
  bool force = false;                 // as for run, for every job
  bool allow_empty_password = false;  // as for run, for every job
  bool quiet = false;                 // only a line per job as it ends, and the summary
  bool check = false;                 // only each job's sheet check; nothing connects
  bool report_given = false;          // --report was on the command line (--check writes only then)
  // Why the parser refused the command line (said already); the batch then only writes its
  // report and failed-jobs file.
  std::string refused_arguments;
  SettingsArgs settings;
};

struct DiffArgs {
  std::string before;                // a dump file or a RUN-ID
  std::optional<std::string> after;  // the same; none: `before` is a RUN-ID (before/after)
  std::vector<std::string> ignore;   // JSON Pointers left out, with those of the settings
  std::string format = "text";       // or "json"
};

// The dump files of one run of the history; a dump the run did not keep is empty.
struct RunDumpFiles {
  std::optional<std::filesystem::path> before;  // read before clearing
  std::optional<std::filesystem::path> after;   // read at the end
};
// Finds a run of the history by its RUN-ID; throws std::runtime_error with a message a
// technician can act on (no such run, a history that cannot be read). Empty: there is no
// history, and a RUN-ID cannot be compared.
using RunDumpLookup = std::function<RunDumpFiles(const std::string& run_id)>;

// YYYYMMDD-HHMMSS-WORKSTATION-XXXXXXXX. diff takes an argument that names an existing file as a
// file, else one of this form as a RUN-ID.
bool looks_like_run_id(std::string_view text);

struct HistoryArgs {
  std::vector<std::string> action;  // empty: list; "show RUN-ID"; "push"
  std::string router;
  std::string host_key;
  std::string sheet;
  std::string serial;
  std::string state;
  std::string since;
  std::string until;
  int limit = 0;                // 0: every run
  std::string format = "text";  // or "json"
  SettingsArgs settings;
};

int preview_command(const PreviewArgs& args, std::ostream& out, std::ostream& err);
int run_command(const RouterRunArgs& args, std::ostream& out, std::ostream& err);
int check_command(const CheckArgs& args, std::ostream& out, std::ostream& err);
int batch_command(const BatchArgs& args, std::ostream& out, std::ostream& err);
// 0 when the two dumps are the same (once the ignored members are left out), 1 when they differ,
// 2 for bad input.
int diff_command(const DiffArgs& args, const RunDumpLookup& runs, std::ostream& out,
                 std::ostream& err);
int history_command(const HistoryArgs& args, std::ostream& out, std::ostream& err);

// Exit status for bad arguments or files given on the command line.
inline constexpr int kUsageError = 2;

}  // namespace cpe
