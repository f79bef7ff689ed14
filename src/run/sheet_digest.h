// Which sheet a run read, as a fingerprint that two records can be compared by: the SHA-256 of
// the grid as read, written as compact JSON (a list of rows, each a list of its cell texts).
#pragma once

#include <string>

#include "core/grid_rows.h"

namespace cpe {

// `grid` as compact JSON: [["A1","B1"],["A2"]] with no blanks; strings escaped as the saved dump
// escapes them (\" \\ \n \r \t \b \f, other control characters \u00xx, everything else as it is).
std::string grid_json(const Grid& grid);

// The SHA-256 of grid_json(grid), 64 lower-case hexadecimal digits.
std::string sheet_sha256(const Grid& grid);

}  // namespace cpe
