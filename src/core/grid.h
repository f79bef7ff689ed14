// The customer configuration sheet as the sheet source delivers it: rows of cell texts, each
// row holding at most the seven cells A to G, trailing empty cells and rows left out.
#pragma once

#include <string>
#include <vector>

namespace cpe {

using Row = std::vector<std::string>;
// Grid row r is sheet row r + 1; cell c is column A + c.
using Grid = std::vector<Row>;

inline constexpr int kColumnC = 2;  // fallback text of a plain row (comment-next-line rule)
inline constexpr int kColumnE = 4;  // the customer value
inline constexpr int kColumnF = 5;  // the comment

// Returns the cell at grid row `row`, cell `column`, or nullptr when the sheet did not deliver it
// (negative indices included).
const std::string* find_cell(const Grid& grid, int row, int column);

// The cell's text, or empty text when it was not delivered.
std::string cell_text(const Grid& grid, int row, int column);

}  // namespace cpe
