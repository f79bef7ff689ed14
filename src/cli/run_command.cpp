// `cpe-configure run`: a real run over SSH with the panes printed to the terminal.
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/password_source.h"
#include "cli/signal_stop.h"
#include "cli/terminal_operator.h"
#include "core/models.h"
#include "emulator/emulator_device.h"
#include "run/run_job.h"
#include "secrets/secret_memory.h"
#include "settings/settings.h"
#include "sheets/sheet_source.h"
#include "ssh/ssh_device.h"

namespace cpe {

JobServices real_services(const Settings& settings, std::shared_ptr<CancelToken> cancel) {
  JobServices services;
  services.settings = settings;
  services.cancel = std::move(cancel);
  services.connect = make_ssh_connect(ssh_options_from(settings));
  services.router_model = make_router_model;
  services.open_sheet = [settings](const std::string& address,
                                   std::function<void(const std::string&)> tell) {
    return open_sheet(address, settings, std::move(tell));
  };
  return services;
}

int run_command(const RouterRunArgs& args, std::ostream& out, std::ostream& err) {
  const auto practice = practice_named(args.practice);
  const auto device = device_named(args.device);
  if (!practice || !device) {
    err << "cpe-configure run: "
        << (!practice ? "--practice must be V4 or V3"
                      : "--device must be AX7501, EX5601-T0 or WX5600")
        << '\n';
    return kUsageError;
  }
  if (!args.host_key.empty() && !is_host_key_fingerprint(args.host_key)) {
    err << "cpe-configure run: --host-key must be a fingerprint SHA256:... as ssh-keygen -l "
           "prints it\n";
    return kUsageError;
  }
  Settings settings;
  std::string password;
  try {
    settings = load_settings();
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
    err << "cpe-configure run: " << e.what() << '\n';
    return kUsageError;
  }

  const bool terminal = isatty(STDOUT_FILENO);
  TerminalStyle style;
  style.colour = terminal;
  style.progress = terminal;
  TerminalOperator op(out, style, args.privileges, args.save, args.force);
  std::ostringstream discarded;
  std::ostream& console = args.verbose ? err : discarded;

  const auto cancel = std::make_shared<CancelToken>();
  const SignalStop stop_on_interrupt(cancel);
  RunInputs inputs{*practice,
                   *device,
                   args.router,
                   args.port,
                   args.user,
                   std::move(password),
                   sheet_document_id(args.sheet),
                   args.page};
  wipe(password);
  const JobReport report = run_job(std::move(inputs), real_services(settings, cancel), op, console);
  if (!report.transcript.empty()) err << "Transcript: " << report.transcript << '\n';
  return exit_status(report.result.outcome);
}

}  // namespace cpe
