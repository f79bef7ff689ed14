#include "sheets/csv_text_sheet.h"

#include <array>

#include "sheets/csv_grid.h"
#include "sheets/sheet_errors.h"
#include "sheets/sheet_page.h"

namespace cpe {

std::string read_sheet_text(std::istream& in, std::size_t max_bytes) {
  std::string text;
  std::array<char, 65536> buffer{};
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (text.size() + got > max_bytes) {
      throw SheetSourceError("the sheet on standard input is larger than " +
                             std::to_string(max_bytes) + " bytes");
    }
    text.append(buffer.data(), got);
  }
  if (in.bad()) throw SheetSourceError("cannot read the sheet from standard input");
  return text;
}

CsvTextSheet::CsvTextSheet(std::string text, std::string name)
    : text_(std::move(text)), name_(std::move(name)) {}

Grid CsvTextSheet::read_sheet_grid(const std::string& /*document_id*/,
                                   const std::string& /*page*/) {
  try {
    return as_sheet_page(parse_csv(text_, kSheetPageRows, kSheetPageColumns));
  } catch (const SheetSourceError& e) {
    throw SheetSourceError("sheet on " + name_ + ", " + e.what());
  }
}

}  // namespace cpe
