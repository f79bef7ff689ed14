#include "cli/sheet_check_output.h"

#include "cli/command_inputs.h"
#include "cli/display_stream.h"
#include "run/check_report.h"
#include "run/exit_status.h"

namespace cpe {

std::string no_data_line(const std::string& sheet, const std::string& page) {
  const std::string named = sheet == kStandardInputSheet ? std::string("standard input") : sheet;
  return "No data found in " + named + ", page " + page + ".";
}

int show_sheet_check(const SheetCheckJob& job, const CheckShown& shown, std::ostream& out,
                     std::ostream& err) {
  switch (job.outcome) {
    case RunOutcome::sheet_http_error:
      err << "cpe-configure " << shown.command << ": HTTP ERROR: " << job.error << '\n';
      return exit_status(job.outcome);
    case RunOutcome::no_data:
      err << no_data_line(shown.sheet, shown.page) << '\n';
      return exit_status(job.outcome);
    case RunOutcome::failed:
    case RunOutcome::cancelled:
      err << "cpe-configure " << shown.command << ": " << job.error << '\n';
      return exit_status(job.outcome);
    default:
      break;
  }
  // Written as it is made: the report is never held whole.
  if (shown.format == "json") {
    write_check_report_json(out, job.explanation, job.check,
                            std::string(practice_name(shown.target.practice)),
                            std::string(shown.target.device->name));
    out << std::flush;
  } else {
    DisplayStream display(out);
    const auto show = [&display](std::string_view line) { display << line << '\n'; };
    write_check_report_commands(job.explanation, show);
    display << '\n';
    write_check_report_findings(job.explanation, job.check, show);
    display << std::flush;
  }
  return job.check.problems == 0 ? 0 : exit_status(RunOutcome::sheet_problems);
}

}  // namespace cpe
