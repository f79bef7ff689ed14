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
  // Only the records of the page are read: an unused cell of 100 MB further down costs nothing.
  FilePrefix read;
  try {
    CsvRecordEnd page_end(kSheetPageRows);
    read = read_file_prefix(path_, kMaxSheetFileBytes,
                            [&page_end](std::string_view piece) { return page_end.feed(piece); });
  } catch (const FileReadError& e) {
    throw SheetSourceError("cannot read the sheet file " + path_.string() + ": " + e.what());
  }
  if (!read.complete) {
    throw SheetSourceError("the sheet file " + path_.string() +
                           " is refused: " + std::to_string(read.bytes_read) +
                           " bytes were read and its first " + std::to_string(kSheetPageRows) +
                           " records had not ended (a sheet file is read up to 64 MiB)");
  }
  try {
    return as_sheet_page(parse_csv(read.text, kSheetPageRows, kSheetPageColumns));
  } catch (const SheetSourceError& e) {
    throw SheetSourceError("sheet file " + path_.string() + ", " + e.what());
  }
}

}  // namespace cpe
