#include "sheets/csv_sheet.h"

#include <string>

#include "files/whole_file.h"
#include "sheets/csv_grid.h"
#include "sheets/sheet_errors.h"
#include "sheets/sheet_page.h"

namespace cpe {

CsvSheet::CsvSheet(std::filesystem::path path) : path_(std::move(path)) {}

void CsvSheet::get_sheet_credentials() {}

Grid CsvSheet::read_sheet_grid(const std::string& /*document_id*/, const std::string& /*page*/) {
  std::string text;
  try {
    text = read_whole_file(path_);
  } catch (const FileReadError& e) {
    throw SheetSourceError("cannot read the sheet file " + path_.string() + ": " + e.what());
  }
  try {
    return as_sheet_page(parse_csv(text, kSheetPageRows, kSheetPageColumns));
  } catch (const SheetSourceError& e) {
    throw SheetSourceError("sheet file " + path_.string() + ", " + e.what());
  }
}

}  // namespace cpe
