#include "wiring/sheet_access.h"

#include "sheets/csv_grid.h"
#include "sheets/csv_sheet.h"
#include "sheets/csv_text_sheet.h"
#include "sheets/google_credentials.h"
#include "sheets/google_sheet.h"
#include "sheets/sheet_errors.h"

namespace cpe {

std::optional<std::string> sheet_file_problem(const std::string& path) {
  try {
    CsvSheet(path).read_sheet_grid("", "");
  } catch (const SheetSourceError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

std::string read_piped_sheet(std::istream& in) { return read_sheet_text(in); }

std::unique_ptr<Sheet> piped_sheet(const std::string& text) {
  return std::make_unique<CsvTextSheet>(text, "standard input");
}

std::optional<std::string> google_sign_in_problem(const Settings& settings) {
  return google_credentials_problem(google_sheet_config(settings, {}).auth);
}

std::optional<std::string> sign_in_problem_of(const Settings& settings,
                                              const std::string& document_id) {
  return sheet_sign_in_problem(settings, document_id);
}

void for_each_csv_row(std::string_view text, const std::function<bool(Row&)>& record) {
  for_each_csv_record(text, record);
}

}  // namespace cpe
