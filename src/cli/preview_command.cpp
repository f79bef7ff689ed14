// `cpe-configure preview`: a whole run against the router emulator in this process, with no
// pacing, so a technician can read every command of a sheet before the visit.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/explaining_operator.h"
#include "cli/terminal_operator.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "run/exit_status.h"
#include "run/explanation.h"
#include "run/input_files.h"
#include "run/preflight.h"
#include "run/recording_device.h"
#include "run/run_job.h"
#include "settings/settings.h"
#include "settings/settings_folder.h"
#include "wiring/preview_router.h"
#include "wiring/real_services.h"

namespace cpe {
namespace {

std::vector<std::string> split_names(const std::string& text) {
  std::vector<std::string> names;
  if (text.empty()) return names;
  std::istringstream in(text);
  std::string name;
  while (std::getline(in, name, ',')) names.push_back(name);
  if (text.back() == ',') names.emplace_back();
  return names;
}

}  // namespace

int preview_command(const PreviewArgs& args, std::ostream& out, std::ostream& err) {
  const std::optional<RunTarget> chosen =
      template_and_device("preview", args.practice, args.device, err);
  if (!chosen) return kUsageError;
  if (args.page_given && names_csv_sheet(args.sheet)) {
    err << "cpe-configure preview: " << kPageForGoogleOnly << '\n';
    return kUsageError;
  }
  std::optional<Settings> loaded = settings_or_refusal(err);
  if (!loaded) return kUsageError;
  Settings settings = std::move(*loaded);
  // What can be known before the run is refused before it, as `run` refuses it: a dump that
  // would replace a file the preview reads among them.
  std::vector<NamedFile> read_files = settings_input_files(settings);
  if (args.sheet != kStandardInputSheet) {
    for (NamedFile& sheet : sheet_input_file(args.sheet)) read_files.push_back(std::move(sheet));
  }
  if (!args.romd.empty()) read_files.push_back({args.romd, "the --romd dump file"});
  OutputPaths outputs(read_files);
  for (const auto& problem :
       {sheet_input_problem(args.sheet, settings),
        args.save.empty() ? std::nullopt : outputs.check(args.save, "the --save file")}) {
    if (problem) {
      err << "cpe-configure preview: " << *problem << '\n';
      return kUsageError;
    }
  }
  settings.pace_scale = 0;
  settings.transcript_dir.clear();

  PreviewRouter emulator;
  emulator.device = chosen->device;
  if (args.interfaces) emulator.wan_names = split_names(*args.interfaces);
  emulator.accept_all = args.accept_all;
  if (!args.romd.empty()) {
    // A FIFO or a device would hold the preview or never end: only a readable regular file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(args.romd, error) ||
        ::access(args.romd.c_str(), R_OK) != 0) {
      err << "cpe-configure preview: cannot read the dump file " << args.romd
          << ": it is not a readable regular file\n";
      return kUsageError;
    }
    // Read at the dump request, so the preview holds no copy of its own meanwhile.
    emulator.dump_file = args.romd;
  }

  std::vector<std::string> requests;
  JobServices services;
  services.settings = settings;
  // The dump before clearing is read from the model as a run reads it, and written nowhere.
  services.keep_before_dump = false;
  // A preview writes no report: the problems are only shown.
  services.list_problems = false;
  // Only --print commands needs the requests kept.
  const bool record = args.print == "commands";
  services.connect = [connect = preview_connect(emulator), record, &requests](
                         const std::string& address, const std::string& port,
                         const std::string& user, const std::string& password) {
    std::unique_ptr<Device> device = connect(address, port, user, password);
    if (!record) return device;
    return std::unique_ptr<Device>(std::make_unique<RecordingDevice>(std::move(device), requests));
  };
  services.open_sheet = real_sheet_opener(settings);
  if (args.sheet == kStandardInputSheet) {
    auto opener = standard_input_opener(services.open_sheet, std::cin, "preview", err);
    if (!opener) return kUsageError;
    services.open_sheet = std::move(*opener);
  }

  const bool quiet = !args.print.empty();
  TerminalStyle style;
  style.live = !quiet;
  style.colour = !quiet && isatty(STDOUT_FILENO);
  style.messages_only = args.quiet;
  style.keep_panes = args.print == "log" || args.print == "message";
  TerminalOperator op(out, style, args.privileges, args.save);
  RunExplanation explanation;
  ExplainingOperator explaining(op, explanation);
  // The --print forms stay exact: the cells go only into the live lines.
  const bool explain = args.explain && !quiet;
  if (explain) services.explain = &explanation;
  Operator& shown = explain ? static_cast<Operator&>(explaining) : op;
  std::ostringstream discarded;
  std::ostream& console = args.verbose ? err : discarded;
  console << settings_in_use_line(settings) << '\n';

  const RunInputs inputs{.target = *chosen,
                         .router_address = "emulator",
                         .router_port = "22",
                         .router_user = "root",
                         .router_password = "",
                         .sheet_address = sheet_document_id(args.sheet),
                         .sheet_page = args.page};
  const JobReport report = run_job(inputs, services, shown, console);

  if (args.print == "commands") {
    for (const std::string& request : requests) out << request << '\n';
  } else if (args.print == "log") {
    out << op.log_pane();
  } else if (args.print == "message") {
    out << op.message_pane();
  }
  out.flush();
  return exit_status(report.result.outcome);
}

}  // namespace cpe
