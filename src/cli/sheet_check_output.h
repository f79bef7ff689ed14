// How the command line shows a sheet check on its own (`check`, `run --check`): the commands with
// their cells and the findings as text, or the JSON document, and the exit status it ends with.
#pragma once

#include <ostream>
#include <string>

#include "run/sheet_check_job.h"

namespace cpe {

struct CheckShown {
  std::string command;  // "check", "run": the prefix of its error lines
  std::string sheet;    // as given on the command line ("-": standard input)
  std::string page;
  std::string format = "text";  // or "json"
  RunTarget target;             // named in the JSON document
};

// "No data found in SHEET, page PAGE." for the sheet as given ("-" named as standard input).
std::string no_data_line(const std::string& sheet, const std::string& page);

// Prints `job` as `check` does: the report on `out` (its commands, then its findings; or the JSON
// document), a sheet that could not be read on `err`. Returns 0 for a clean sheet, 8 for problems,
// 4 for an empty page, 5 for an HTTP error, else the failure's status.
int show_sheet_check(const SheetCheckJob& job, const CheckShown& shown, std::ostream& out,
                     std::ostream& err);

}  // namespace cpe
