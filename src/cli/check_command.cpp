// `cpe-configure check`: the sheet check on its own, without a router: every command the sheet
// gives, with the cells it came from, then the problems, warnings and totals.
#include <iostream>

#include "cli/command_inputs.h"
#include "cli/commands.h"
#include "cli/display_stream.h"
#include "cli/sheet_check_output.h"
#include "core/sheet_address.h"
#include "run/check_report.h"
#include "run/exit_status.h"
#include "run/explanation.h"
#include "run/sheet_check.h"
#include "run/sheet_check_job.h"
#include "settings/settings.h"
#include "wiring/real_services.h"

namespace cpe {

int check_command(const CheckArgs& args, std::ostream& out, std::ostream& err) {
  const std::optional<RunTarget> chosen =
      template_and_device("check", args.practice, args.device, err);
  if (!chosen) return kUsageError;
  std::optional<Settings> loaded = settings_or_refusal(err);
  if (!loaded) return kUsageError;
  Settings settings = std::move(*loaded);
  if (args.page_given && names_csv_sheet(args.sheet)) {
    err << "cpe-configure check: " << kPageForGoogleOnly << '\n';
    return kUsageError;
  }
  if (const auto problem = sheet_input_problem(args.sheet, settings)) {
    err << "cpe-configure check: " << *problem << '\n';
    return kUsageError;
  }
  // The real sheet reader and router model; no connection is ever made.
  JobServices real = real_services(settings, nullptr);
  if (args.sheet == kStandardInputSheet) {
    auto opener = standard_input_opener(real.open_sheet, std::cin, "check", err);
    if (!opener) return kUsageError;
    real.open_sheet = std::move(*opener);
  }
  const SheetCheckRequest request{.target = *chosen,
                                  .sheet_source = args.sheet,
                                  .document_id = sheet_document_id(args.sheet),
                                  .page = args.page};
  const SheetCheckJob job = check_sheet_job(
      request, real.open_sheet, [&err](const std::string& line) { err << line << '\n'; }, settings,
      real.router_model);
  return show_sheet_check(job,
                          {.command = "check",
                           .sheet = args.sheet,
                           .page = args.page,
                           .format = args.format,
                           .target = *chosen},
                          out, err);
}

}  // namespace cpe
