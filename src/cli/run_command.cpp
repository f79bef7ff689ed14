// `cpe-configure run`: a real run over SSH with the panes printed to the terminal.
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/password_source.h"
#include "cli/signal_stop.h"
#include "cli/terminal_operator.h"
#include "core/console_label.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "emulator/emulator_device.h"
#include "run/preflight.h"
#include "run/run_job.h"
#include "secrets/secret_memory.h"
#include "settings/settings.h"
#include "settings/settings_folder.h"
#include "sheets/sheet_source.h"
#include "ssh/ssh_device.h"
#include "wiring/real_services.h"

namespace cpe {

std::string router_and_port(const std::string& address, const std::string& port) {
  // An IPv6 address in brackets, as ssh and browsers write it, so the port stays apart.
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + port;
}

std::string closing_line(const std::string& save_path, bool saved, const std::string& transcript) {
  std::string line;
  if (saved) {
    line = "Dump saved to " + save_path;
  } else if (save_path.empty()) {
    line = "No dump saved (no --save given)";
  } else {
    line = "No dump saved (the run did not reach its end; " + save_path + " is as it was)";
  }
  return line + (transcript.empty() ? "; no transcript" : "; transcript: " + transcript);
}

int run_command(const RouterRunArgs& args, std::ostream& out, std::ostream& err) {
  const auto refuse = [&err](const std::string& reason) {
    err << "cpe-configure run: " << reason << '\n';
    return kUsageError;
  };
  const auto practice = practice_named(args.practice);
  const auto device = device_named(args.device);
  if (!practice) return refuse("--practice must be V4 or V3");
  if (!device) return refuse("--device must be " + device_short_names());
  if (!args.host_key.empty() && !is_host_key_fingerprint(args.host_key)) {
    return refuse("--host-key must be a fingerprint SHA256:... as ssh-keygen -l prints it");
  }
  // What can be known before connecting is checked before connecting: a bad save path found at
  // the end would leave a cleared router without its dump.
  for (const auto& problem :
       {port_problem(args.port), sheet_source_problem(args.sheet), save_path_problem(args.save)}) {
    if (problem) return refuse(*problem + "; nothing was sent to the router");
  }
  Settings settings;
  std::string password;
  try {
    settings = settings_from(args.settings);
    if (!args.host_key.empty()) settings.host_keys[args.router] = args.host_key;
    if (!args.password_env.empty()) {
      password = password_from_env(args.password_env);
    } else if (!args.password_file.empty()) {
      password = password_from_file(args.password_file);
    } else {
      password = password_from_prompt(
          std::cin, err, "Router password for " + args.user + "@" + args.router + ": ");
    }
  } catch (const std::exception& e) {
    return refuse(e.what());
  }

  const bool terminal = isatty(STDOUT_FILENO);
  TerminalStyle style;
  style.colour = terminal;
  style.progress = terminal;
  TerminalOperator op(out, style, args.privileges, args.save, args.force);
  std::ostringstream discarded;
  std::ostream& console = args.verbose ? err : discarded;
  show_console_labels(console);
  console << settings_in_use_line(settings) << '\n';

  const auto cancel = std::make_shared<CancelToken>();
  const SignalStop stop_on_interrupt(cancel);
  RunInputs inputs{.practice = *practice,
                   .boxes = *device,
                   .router_address = args.router,
                   .router_port = args.port,
                   .router_user = args.user,
                   .router_password = std::move(password),
                   .sheet_address = sheet_document_id(args.sheet),
                   .sheet_page = args.page};
  wipe(password);
  out << "Connecting to " << router_and_port(args.router, args.port) << " as " << args.user
      << " ..." << std::endl;
  const JobReport report = run_job(std::move(inputs), real_services(settings, cancel), op, console);
  const RunOutcome outcome = report.result.outcome;
  const bool saved = !args.save.empty() && (outcome == RunOutcome::completed ||
                                            outcome == RunOutcome::completed_with_problems);
  out << closing_line(args.save, saved, report.transcript) << std::endl;
  return exit_status(outcome);
}

}  // namespace cpe
