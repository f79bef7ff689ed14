#include "sheets/csv_sheet.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sheets/csv_grid.h"
#include "sheets/sheet_errors.h"
#include "sheets/sheet_page.h"

namespace cpe {

CsvSheet::CsvSheet(std::filesystem::path path) : path_(std::move(path)) {}

void CsvSheet::get_sheet_credentials() {}

Grid CsvSheet::read_sheet_grid(const std::string& /*document_id*/, const std::string& /*page*/) {
  std::error_code ec;
  if (std::filesystem::is_directory(path_, ec)) {
    throw SheetSourceError("cannot read the sheet file " + path_.string() + ": it is a folder");
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    throw SheetSourceError("cannot read the sheet file " + path_.string() + ": " +
                           std::strerror(errno));
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    throw SheetSourceError("cannot read the sheet file " + path_.string() + ": " +
                           std::strerror(errno));
  }
  try {
    return as_sheet_page(parse_csv(text.str()));
  } catch (const SheetSourceError& e) {
    throw SheetSourceError("sheet file " + path_.string() + ", " + e.what());
  }
}

}  // namespace cpe
