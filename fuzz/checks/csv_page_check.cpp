#include "fuzz/checks/csv_page_check.h"

#include <exception>
#include <string>

#include "core/utf8.h"
#include "sheets/csv_grid.h"
#include "sheets/sheet_errors.h"
#include "sheets/sheet_page.h"

namespace cpe::fuzz {
namespace {

std::string at(std::size_t row, std::size_t cell) {
  return "row " + std::to_string(row + 1) + ", cell " + std::to_string(cell + 1);
}

std::string quoted_csv(const Grid& grid) {
  std::string out;
  for (const Row& row : grid) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      out += '"';
      for (char ch : row[c]) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

bool holds_crlf(const Grid& grid) {
  for (const Row& row : grid) {
    for (const std::string& field : row) {
      if (field.find("\r\n") != std::string::npos) return true;
    }
  }
  return false;
}

}  // namespace

Finding check_csv_page(std::string_view csv) {
  Grid grid;
  try {
    grid = parse_csv(csv);
  } catch (const SheetSourceError&) {
    return std::nullopt;
  } catch (const std::exception& e) {
    return "parse_csv threw something other than SheetSourceError: " + std::string(e.what());
  }

  for (std::size_t r = 0; r < grid.size(); ++r) {
    if (grid[r].empty())
      return "parse_csv gave a record without fields at row " + std::to_string(r + 1);
    for (std::size_t c = 0; c < grid[r].size(); ++c) {
      if (first_invalid_utf8(grid[r][c])) return "a field that is not UTF-8 at " + at(r, c);
    }
  }

  if (!holds_crlf(grid)) {
    Grid again;
    try {
      again = parse_csv(quoted_csv(grid));
    } catch (const std::exception& e) {
      return "the grid written back as CSV does not read: " + std::string(e.what());
    }
    if (again != grid) return "the grid written back as CSV reads as another grid";
  }

  const Grid page = as_sheet_page(grid);
  Grid read_as_page;
  try {
    read_as_page = as_sheet_page(parse_csv(csv, kSheetPageRows, kSheetPageColumns));
  } catch (const std::exception& e) {
    return "parse_csv refused the page's part of text it reads whole: " + std::string(e.what());
  }
  if (read_as_page != page) return "reading only A1:G200 gives another page than reading it all";
  if (page.size() > kSheetPageRows) return "the page has " + std::to_string(page.size()) + " rows";
  if (!page.empty() && page.back().empty()) return "the page ends with an empty row";
  if (page.size() > grid.size()) return "the page has more rows than the file";
  for (std::size_t r = 0; r < page.size(); ++r) {
    const Row& row = page[r];
    if (row.size() > kSheetPageColumns) {
      return "row " + std::to_string(r + 1) + " of the page has " + std::to_string(row.size()) +
             " cells";
    }
    if (!row.empty() && row.back().empty()) {
      return "row " + std::to_string(r + 1) + " of the page ends with an empty cell";
    }
    if (row.size() > grid[r].size()) return "row " + std::to_string(r + 1) + " grew";
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] != grid[r][c]) return "the page's cell at " + at(r, c) + " is not the file's";
    }
    // What the page leaves out of a row is only empty cells past column G's last filled one.
    const std::size_t kept_columns = std::min(grid[r].size(), kSheetPageColumns);
    for (std::size_t c = row.size(); c < kept_columns; ++c) {
      if (!grid[r][c].empty()) return "the page lost the filled cell at " + at(r, c);
    }
  }
  // Rows left out at the end within the first 200 are empty ones.
  for (std::size_t r = page.size(); r < std::min(grid.size(), kSheetPageRows); ++r) {
    for (std::size_t c = 0; c < std::min(grid[r].size(), kSheetPageColumns); ++c) {
      if (!grid[r][c].empty()) return "the page lost the filled cell at " + at(r, c);
    }
  }
  return std::nullopt;
}

}  // namespace cpe::fuzz
