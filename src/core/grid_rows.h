// The shape of a customer configuration sheet as a sheet source delivers it: rows of cell texts.
// The ports and everything that only passes a grid along include this alone; what reads cells
// (find_cell, cell_text, the columns) is core/grid.h.
#pragma once

#include <string>
#include <vector>

namespace cpe {

// At most the seven cells A to G, trailing empty cells left out.
using Row = std::vector<std::string>;
// Grid row r is sheet row r + 1; cell c is column A + c. Trailing empty rows left out.
using Grid = std::vector<Row>;

}  // namespace cpe
