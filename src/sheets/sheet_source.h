// Picks the sheet source for what the operator typed as the sheet address: a text that names a
// local file (names_sheet_file: it ends in ".csv" or holds a "/" and is not a web address) is read
// from disk (work without Google access), anything else is a Google Sheets document.
#pragma once

#include <memory>
#include <string>

#include "ports/ports.h"
#include "settings/settings.h"
#include "sheets/installed_app_flow.h"

namespace cpe {

// A CsvSheet for a text that names a local file (also when the file is missing: reading it then
// says so), else a GoogleSheet configured from `settings`; the consent URL, when one is needed,
// goes to `tell_operator`.
std::unique_ptr<Sheet> open_sheet(const std::string& address, const Settings& settings,
                                  OperatorNotice tell_operator);

}  // namespace cpe
