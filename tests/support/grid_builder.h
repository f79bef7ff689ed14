// Builds sheet grids for tests: a grid of `rows` empty rows with the given rows filled in.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "core/grid_rows.h"

namespace cpe::testing {

inline Grid make_grid(int rows, std::initializer_list<std::pair<int, Row>> filled) {
  Grid grid(static_cast<std::size_t>(rows));
  for (const auto& [index, row] : filled) grid.at(static_cast<std::size_t>(index)) = row;
  return grid;
}

// A row whose column E holds `value` and, when given, column F holds `comment`.
inline Row row_e(std::string value) { return {"", "", "", "", std::move(value)}; }
inline Row row_ef(std::string value, std::string comment) {
  return {"", "", "", "", std::move(value), std::move(comment)};
}

}  // namespace cpe::testing
