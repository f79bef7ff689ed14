// `cpe-configure check`: the sheet check on its own, without a router: every command the sheet
// gives, with the cells it came from, then the problems, warnings and totals.
#include <iostream>

#include "cli/commands.h"
#include "cli/display_stream.h"
#include "cli/exit_status.h"
#include "core/models.h"
#include "emulator/emulator_device.h"
#include "run/check_report.h"
#include "run/explanation.h"
#include "run/sheet_check.h"
#include "settings/settings.h"
#include "sheets/sheet_source.h"

namespace cpe {

int check_command(const CheckArgs& args, std::ostream& out, std::ostream& err) {
  const auto practice = practice_named(args.practice);
  const auto device = device_named(args.device);
  if (!practice || !device) {
    err << "cpe-configure check: "
        << (!practice ? "--practice must be V4 or V3"
                      : "--device must be AX7501, EX5601-T0 or WX5600")
        << '\n';
    return kUsageError;
  }
  Grid grid;
  Settings settings;
  try {
    settings = load_settings();
    const std::unique_ptr<Sheet> sheet =
        open_sheet(args.sheet, settings, [&err](const std::string& line) { err << line << '\n'; });
    sheet->get_sheet_credentials();
    grid = sheet->read_sheet_grid(sheet_document_id(args.sheet), args.page);
  } catch (const SettingsError& e) {
    err << "cpe-configure: " << e.what() << '\n';
    return kUsageError;
  } catch (const SheetHttpError& e) {
    err << "cpe-configure check: HTTP ERROR: " << e.what() << '\n';
    return exit_status(RunOutcome::sheet_http_error);
  } catch (const std::exception& e) {
    err << "cpe-configure check: " << e.what() << '\n';
    return exit_status(RunOutcome::failed);
  }
  if (grid.empty()) {
    err << "No data found.\n";
    return exit_status(RunOutcome::no_data);
  }

  RunInputs inputs;
  inputs.practice = *practice;
  inputs.boxes = *device;
  RunOptions options;
  options.parking_space_acs_url = settings.parking_space_acs_url;
  RunExplanation explanation;
  const SheetCheck check = check_sheet(inputs, grid, make_router_model, options, &explanation);

  if (args.format == "json") {
    out << check_report_json(explanation, check, *practice, *device) << std::flush;
  } else {
    DisplayStream shown(out);
    const CheckReport report = check_report(explanation, check);
    for (const std::string& line : report.commands) shown << line << '\n';
    shown << '\n';
    for (const std::string& line : report.findings) shown << line << '\n';
    shown << std::flush;
  }
  return check.problems == 0 ? 0 : exit_status(RunOutcome::sheet_problems);
}

}  // namespace cpe
