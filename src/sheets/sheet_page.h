// The shape in which the Sheets API delivers the range A1:G200 of a page: only columns A to G of
// rows 1 to 200, each row without its trailing empty cells, the grid without its trailing empty
// rows. An empty row between filled ones stays, as a row without cells.
#pragma once

#include "core/grid_rows.h"

namespace cpe {

inline constexpr std::size_t kSheetPageColumns = 7;  // A to G
inline constexpr std::size_t kSheetPageRows = 200;

// Cuts and trims `rows` (in sheet order, row 1 first) to that shape.
Grid as_sheet_page(Grid rows);

}  // namespace cpe
