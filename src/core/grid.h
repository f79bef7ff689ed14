// Reading the cells of a sheet grid (core/grid_rows.h): a cell by row and column, the columns
// the translators read.
#pragma once

#include <string>

#include "core/grid_rows.h"

namespace cpe {

inline constexpr int kColumnC = 2;  // fallback text of a plain row (comment-next-line rule)
inline constexpr int kColumnE = 4;  // the customer value
inline constexpr int kColumnF = 5;  // the comment

// Returns the cell at grid row `row`, cell `column`, or nullptr when the sheet did not deliver it
// (negative indices included).
const std::string* find_cell(const Grid& grid, int row, int column);

// The cell's text, or empty text when it was not delivered.
std::string cell_text(const Grid& grid, int row, int column);

}  // namespace cpe
