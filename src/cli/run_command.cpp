// `cpe-configure run`: a real run over SSH with the panes printed to the terminal.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/batch.h"
#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/password_source.h"
#include "cli/sheet_check_output.h"
#include "cli/signal_stop.h"
#include "cli/terminal_operator.h"
#include "core/console_label.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "core/single_line_text.h"
#include "core/written_address.h"
#include "files/output_path.h"
#include "history/history_recorder.h"
#include "run/exit_status.h"
#include "run/input_files.h"
#include "run/preflight.h"
#include "run/run_job.h"
#include "run/sheet_check_job.h"
#include "secrets/secret_memory.h"
#include "settings/settings.h"
#include "settings/settings_folder.h"
#include "wiring/real_services.h"
#include "wiring/run_history.h"
#include "wiring/sheet_access.h"
#include "wiring/utc_stamp.h"

namespace cpe {

std::string closing_line(const std::string& save_path, bool saved, bool save_path_existed,
                         const RunResult& result, const std::string& transcript) {
  std::string line;
  if (saved) {
    line = "Dump saved to " + save_path;
  } else if (save_path.empty()) {
    line = "No dump saved (no --save given)";
  } else if (result.router_state == RouterState::configured && !result.kept_dump.empty()) {
    // The run did reach its end: only the file could not be written where it was asked for.
    line = "Dump not saved to " + save_path + " (it could not be written there); the router is " +
           "configured and its dump was kept in " + result.kept_dump;
  } else if (result.router_state == RouterState::configured) {
    line = "No dump saved (the router is configured, but its dump was not written" +
           (save_path_existed ? "; " + save_path + " is as it was)" : std::string(")"));
  } else {
    // "As it was" only of a file that stood there before the run.
    line = save_path_existed
               ? "No dump saved (the run did not reach its end; " + save_path + " is as it was)"
               : std::string("No dump saved (the run did not reach its end; nothing was written)");
  }
  return line + (transcript.empty() ? "; no transcript" : "; transcript: " + transcript);
}

namespace {

// The message pane's lines of a failure that ended the run, for standard error when standard
// output goes to a file or a pipe (whoever ran `run > file` still sees why it ended).
std::vector<std::string> failure_lines(const RunResult& result, const RouterRunArgs& args) {
  std::vector<std::string> lines;
  switch (result.outcome) {
    case RunOutcome::no_data:
      // The pane's "No data found." names neither; whoever reads standard error may run many.
      lines.push_back(no_data_line(args.sheet, args.page));
      break;
    case RunOutcome::connect_failed:
      lines.push_back("An error occurred: " + single_line(result.error));
      break;
    case RunOutcome::failed:
    case RunOutcome::cancelled:
    case RunOutcome::sheet_problems:
      lines.push_back("Run stopped: " + single_line(result.error));
      break;
    default:
      break;
  }
  if (result.router_state == RouterState::partly_configured) {
    lines.emplace_back(kPartlyConfigured);
  }
  return lines;
}

// The run as the report tells it: a job of the batch report without a jobs file. `router`: the
// address as it is connected to (the brackets of an IPv6 address taken off).
BatchResult run_as_job(const RouterRunArgs& args, const std::string& router,
                       const std::string& started_at) {
  BatchResult result;
  result.started_at = started_at;
  RunInputs& in = result.job.inputs;
  if (const auto practice = practice_named(args.practice)) {
    in.target.practice = *practice;
  } else {
    result.job.practice_as_typed = args.practice;
  }
  if (const DeviceProfile* const device = device_named(args.device)) {
    in.target.device = device;
  } else {
    result.job.device_as_typed = args.device;
  }
  in.router_address = router;
  in.router_port = args.port;
  in.router_user = args.user;
  in.sheet_address = sheet_document_id(args.sheet);
  in.sheet_page = args.page;
  result.job.sheet = args.sheet;
  result.job.save_path = args.save;
  return result;
}

std::string now_utc() { return utc_stamp(std::chrono::system_clock::now()); }

// What run --check knows once the options have been checked.
struct CheckContext {
  const Settings& settings;
  std::string sheet_text;  // --sheet -: the sheet read from standard input
  std::string started_at;
  std::string router;
};

// run --check: the sheet checked and shown as `check` shows it, with nothing connected, no
// password asked for and no transcript, history or dump written; the report, when one is asked
// for, says "checked" or "sheet has problems".
int check_only(const RouterRunArgs& args, CheckContext context, std::ostream& shown,
               std::ostream& err, const std::function<bool(const BatchResult&, int)>& report) {
  JobServices real = real_services(context.settings, nullptr);
  if (args.sheet == kStandardInputSheet) {
    real.open_sheet = with_sheet_text(real.open_sheet, std::move(context.sheet_text));
  }
  const RunTarget target{.practice = *practice_named(args.practice),
                         .device = device_named(args.device)};
  const SheetCheckRequest request{.target = target,
                                  .sheet_source = args.sheet,
                                  .document_id = sheet_document_id(args.sheet),
                                  .page = args.page};
  const SheetCheckJob job = check_sheet_job(
      request, real.open_sheet, [&err](const std::string& line) { err << line << '\n'; },
      context.settings, real.router_model);
  const int status = show_sheet_check(job,
                                      {.command = "run",
                                       .sheet = args.sheet,
                                       .page = args.page,
                                       .format = "text",
                                       .target = target},
                                      shown, err);
  BatchResult result = run_as_job(args, context.router, context.started_at);
  take_check(result, job);
  return report(result, status) ? status : 1;
}

}  // namespace

int run_command(const RouterRunArgs& args, std::ostream& out, std::ostream& err) {
  const auto started_clock = std::chrono::system_clock::now();
  const std::string started_at = now_utc();
  // With --report - standard output carries the report alone; the run's text goes to standard
  // error.
  const bool report_on_out = args.report == "-";
  std::ostream& shown = report_on_out ? err : out;
  // The report, written once whatever ends the run; false when it could not be written.
  const auto write_report = [&](const BatchResult& result, int status) {
    if (args.report.empty()) return true;
    const std::string json = run_report_json(result, status);
    if (report_on_out) {
      out << json << std::flush;
      return true;
    }
    try {
      write_output_file(args.report, json);
      return true;
    } catch (const FileWriteError& e) {
      err << "cpe-configure run: the report was not written: " << e.what() << '\n';
      return false;
    }
  };
  // The address to connect to, once the one written is known to be one.
  std::string router = args.router;
  const auto refuse = [&](const std::string& reason) {
    err << "cpe-configure run: " << reason << '\n';
    BatchResult refused = run_as_job(args, router, started_at);
    refused.report.result.error = reason;
    write_report(refused, kUsageError);
    return kUsageError;
  };
  // Every output is checked against every file the run reads before anything is sent; a FIFO
  // named for one is held open from here to its write, so its reader sees one stream.
  std::vector<NamedFile> read_files = settings_input_files(args.settings);
  if (args.sheet != kStandardInputSheet) {
    for (NamedFile& sheet : sheet_input_file(args.sheet)) read_files.push_back(std::move(sheet));
  }
  if (!args.password_file.empty()) read_files.push_back({args.password_file, "the password file"});
  OutputPaths outputs(read_files);
  // A report that cannot be written is refused first, with no report.
  if (!args.report.empty() && !report_on_out) {
    if (const std::optional<std::string> problem =
            outputs.check(args.report, "the --report file", {{args.save, "the --save file"}})) {
      err << "cpe-configure run: --report: " << *problem << "; nothing was sent to the router\n";
      return kUsageError;
    }
  }
  if (!args.refused_arguments.empty()) {
    BatchResult refused = run_as_job(args, router, started_at);
    refused.report.result.error = args.refused_arguments;
    write_report(refused, kUsageError);
    return kUsageError;
  }
  const auto practice = practice_named(args.practice);
  const DeviceProfile* const device = device_named(args.device);
  if (!practice) return refuse("--practice must be V4 or V3");
  if (device == nullptr) return refuse("--device must be " + device_short_names());
  if (!args.host_key.empty() && !is_host_key_fingerprint(args.host_key)) {
    return refuse("--host-key must be a fingerprint SHA256:... as ssh-keygen -l prints it");
  }
  // Slips in the address are refused before any look-up would fail on them.
  const auto written = written_router_address(args.router);
  if (const auto* mistake = std::get_if<AddressMistake>(&written)) {
    const std::string what = mistake->kind == AddressMistake::Kind::empty
                                 ? mistake->text
                                 : "--router " + args.router + ": " + mistake->text;
    return refuse(what + "; nothing was sent to the router");
  }
  router = std::get<std::string>(written);
  if (args.page_given && names_csv_sheet(args.sheet)) {
    return refuse(std::string(kPageForGoogleOnly) + "; nothing was sent to the router");
  }
  // What can be known before connecting is checked before connecting: a bad save path found at
  // the end would leave a cleared router without its dump.
  const bool sheet_on_input = args.sheet == kStandardInputSheet;
  for (const auto& problem :
       {port_problem(args.port), sheet_on_input ? std::nullopt : sheet_source_problem(args.sheet),
        args.save.empty() ? std::nullopt : outputs.check(args.save, "the --save file")}) {
    if (problem) return refuse(*problem + "; nothing was sent to the router");
  }
  // A sheet file that cannot be read as a page (too long, not CSV in UTF-8) is refused before
  // connecting too; the run reads it again in its place.
  if (names_sheet_file(args.sheet)) {
    if (const auto problem = sheet_file_problem(args.sheet)) {
      return refuse(*problem + "; nothing was sent to the router");
    }
  }
  // Standard input holds the sheet: the password cannot be typed there too.
  if (!args.check && sheet_on_input && args.password_env.empty() && args.password_file.empty()) {
    return refuse(
        "--sheet - reads the sheet from standard input: give the password with --password-env "
        "NAME or --password-file PATH; nothing was sent to the router");
  }
  Settings settings;
  std::string password;
  std::string sheet_text;  // --sheet -: read before connecting, as a file is checked
  try {
    settings = settings_from(args.settings);
    if (sheet_on_input) sheet_text = read_piped_sheet(std::cin);
    if (!sheet_on_input && !names_sheet_file(args.sheet)) {
      if (const auto problem = google_sign_in_problem(settings)) {
        return refuse(*problem + "; nothing was sent to the router");
      }
    }
    if (args.check) {
      return check_only(args, CheckContext{settings, std::move(sheet_text), started_at, router},
                        shown, err, write_report);
    }
    if (!args.host_key.empty()) settings.host_keys[router] = args.host_key;
    std::string empty_text;  // the refusal of an empty password from this source
    if (!args.password_env.empty()) {
      password = password_from_env(args.password_env);
      empty_text = empty_password_variable_text(args.password_env);
    } else if (!args.password_file.empty()) {
      password = password_from_file(args.password_file);
      empty_text = empty_password_file_text(args.password_file);
    } else {
      password = password_from_prompt(std::cin, err,
                                      "Router password for " + args.user + "@" + router + ": ");
      empty_text = empty_password_prompt_text();
    }
    // A login without a password would be refused by most routers and counted against the
    // account: it is tried only when asked for.
    if (password.empty() && !args.allow_empty_password) {
      return refuse(empty_text + "; nothing was sent to the router");
    }
  } catch (const std::exception& e) {
    // Settings and password sources are read before connecting: nothing has been sent.
    return refuse(std::string(e.what()) + "; nothing was sent to the router");
  }

  const bool terminal = isatty(report_on_out ? STDERR_FILENO : STDOUT_FILENO);
  TerminalStyle style;
  style.colour = terminal;
  style.progress = terminal;
  style.messages_only = args.quiet;
  TerminalOperator op(shown, style, args.privileges, args.save, args.force);
  std::ostringstream discarded;
  std::ostream& console = args.verbose ? err : discarded;
  show_console_labels(console);
  console << settings_in_use_line(settings) << '\n';

  ignore_broken_pipes();
  const auto cancel = std::make_shared<CancelToken>();
  const SignalStop stop_on_interrupt(cancel);
  RunInputs inputs{.target = {.practice = *practice, .device = device},
                   .router_address = router,
                   .router_port = args.port,
                   .router_user = args.user,
                   .router_password = std::move(password),
                   .sheet_address = sheet_document_id(args.sheet),
                   .sheet_page = args.page};
  wipe(password);
  if (!args.quiet) {
    shown << "Connecting to " << router_and_port(router, args.port) << " as " << args.user << " ..."
          << std::endl;
  }
  JobServices services = real_services(settings, cancel);
  if (sheet_on_input) services.open_sheet = with_sheet_text(services.open_sheet, sheet_text);
  // A link whose target does not exist yet names no file that could be "as it was".
  std::error_code status_error;
  const bool save_path_existed =
      !args.save.empty() &&
      std::filesystem::exists(std::filesystem::status(args.save, status_error));
  // The history records the run off its path; only the exit waits for it, and not for long.
  std::optional<HistoryRecorder> history;
  const RunHistoryCapture captured;
  if (!settings.history_dir.empty()) {
    history.emplace(HistoryConfig{settings.history_dir, settings.history_remote});
    captured.attach(services);
  }
  BatchResult result = run_as_job(args, router, started_at);
  result.report = run_job(std::move(inputs), services, op, console);
  const JobReport& report = result.report;
  const RunOutcome outcome = report.result.outcome;
  const int status = exit_status(outcome);
  if (history) {
    if (auto record = captured.record(result.job.inputs, args.sheet, report,
                                      run_report_json(result, status), started_clock)) {
      history->record(std::move(*record));
    }
  }
  const bool saved = !args.save.empty() && (outcome == RunOutcome::completed ||
                                            outcome == RunOutcome::completed_with_problems);
  shown << closing_line(args.save, saved, save_path_existed, report.result, report.transcript)
        << std::endl;
  if (!terminal && !report_on_out) {
    for (const std::string& line : failure_lines(report.result, args)) err << line << '\n';
    err << std::flush;
  }
  const bool reported = write_report(result, status);
  if (history) {
    for (const std::string& warning : history->flush(kPushWaitAtExit).warnings) {
      err << "cpe-configure run: " << warning << '\n';
    }
  }
  return reported ? status : 1;
}

}  // namespace cpe
