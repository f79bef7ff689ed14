// Reading a sheet page from CSV text (parse_csv, then as_sheet_page).
#pragma once

#include <string_view>

#include "fuzz/checks/finding.h"

namespace cpe::fuzz {

// Reads `csv` and checks:
// - parse_csv either returns or throws SheetSourceError, nothing else;
// - every field it returns is valid UTF-8;
// - the grid written back as CSV with every field quoted reads back as the same grid (fields
//   holding CR LF aside: a quoted line break reads as LF);
// - the page has at most 200 rows of at most 7 cells, no row ends in an empty cell, the last row
//   is not empty, and every cell it keeps is the grid's cell at the same place;
// - reading only A1:G200 (parse_csv with the page's limits) gives the same page as reading all.
Finding check_csv_page(std::string_view csv);

}  // namespace cpe::fuzz
