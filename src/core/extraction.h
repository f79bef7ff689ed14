// Turns a row range of the sheet grid into the value list that a section's translators consume:
// one value per row, a value pair for each comment row. Missing rows and cells never fail.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/grid_rows.h"
#include "core/value.h"

namespace cpe {

// Rows start, start + increment, ... below end. A comment row gives the pair (column E,
// column F of the same row); a plain row gives column E. Missing cells give empty text and a
// diagnostic line on `console`. Throws std::invalid_argument for a negative start or an
// increment below 1.
ValueList assign_customer_config(int start, int end, int increment, const Grid& sheet,
                                 std::span<const int> comment_index, std::ostream& console);

// The same walk under the comment-next-line rule: a comment row's comment is column E of the next
// row, and a plain row without column E falls back to column C. Prints nothing; a missing cell
// reads as empty text.
ValueList assign_customer_config_when_comment_nextline(int start, int end, int increment,
                                                       const Grid& sheet,
                                                       std::span<const int> comment_index);

// The short host name of a device model: every "Zyxel" and every blank removed
// ("Zyxel AX 7501" gives AX7501).
std::string clean_hostname(std::string_view hostname);

}  // namespace cpe
