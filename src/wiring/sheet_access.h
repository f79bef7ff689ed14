// What the front ends ask of the sheet readers outside a run, without their headers: whether a
// sheet file reads as a page, a sheet piped in, whether Google can be signed in to, and the
// records of a CSV text (the jobs file). The run itself reads its sheet through JobServices.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/grid_rows.h"
#include "ports/ports.h"
#include "settings/settings.h"

namespace cpe {

// Why the sheet file at `path` cannot be read as a page (too long, not CSV in UTF-8, missing),
// naming the file and the line; nullopt when it can.
std::optional<std::string> sheet_file_problem(const std::string& path);

// All of a sheet piped into standard input, bounded as a page is. Throws std::runtime_error when
// the stream fails or holds more.
std::string read_piped_sheet(std::istream& in);

// The sheet piped in as `text` (read by read_piped_sheet), named "standard input" in its errors.
std::unique_ptr<Sheet> piped_sheet(const std::string& text);

// Why a Google sheet could not be signed in to with the settings folder's credentials, known
// before anything is connected; nullopt when the sign-in may go ahead.
std::optional<std::string> google_sign_in_problem(const Settings& settings);

// The same for the sheet `document_id` names (sheet_document_id): nullopt for a local sheet file.
std::optional<std::string> sign_in_problem_of(const Settings& settings,
                                              const std::string& document_id);

// The records of the CSV text `text`, one at a time, as the sheet files are read: `record` gets
// each record's fields and returns false to stop. Throws std::runtime_error naming the line for
// text that is not UTF-8 or not CSV.
void for_each_csv_row(std::string_view text, const std::function<bool(Row&)>& record);

}  // namespace cpe
