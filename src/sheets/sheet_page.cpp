#include "sheets/sheet_page.h"

namespace cpe {

Grid as_sheet_page(Grid rows) {
  if (rows.size() > kSheetPageRows) rows.resize(kSheetPageRows);
  for (Row& row : rows) {
    if (row.size() > kSheetPageColumns) row.resize(kSheetPageColumns);
    while (!row.empty() && row.back().empty()) row.pop_back();
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace cpe
