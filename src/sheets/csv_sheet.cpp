#include "sheets/csv_sheet.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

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
  // Read into one piece of the file's size, so a large file is held once, not copied.
  std::string text;
  if (const auto size = std::filesystem::file_size(path_, ec); !ec) {
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (in.good() && in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;  // the file grew while it was read
    rest << in.rdbuf();
    text += rest.str();
  }
  if (in.bad()) {
    throw SheetSourceError("cannot read the sheet file " + path_.string() + ": " +
                           std::strerror(errno));
  }
  try {
    return as_sheet_page(parse_csv(text, kSheetPageRows, kSheetPageColumns));
  } catch (const SheetSourceError& e) {
    throw SheetSourceError("sheet file " + path_.string() + ", " + e.what());
  }
}

}  // namespace cpe
