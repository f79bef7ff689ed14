#include "core/grid.h"

#include <cstddef>

namespace cpe {

const std::string* find_cell(const Grid& grid, int row, int column) {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= grid.size()) return nullptr;
  const Row& cells = grid[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cells.size()) return nullptr;
  return &cells[static_cast<std::size_t>(column)];
}

std::string cell_text(const Grid& grid, int row, int column) {
  const std::string* cell = find_cell(grid, row, column);
  return cell ? *cell : std::string();
}

}  // namespace cpe
