// Where each value of a section came from in the sheet, and which fragment of a section text each
// value produced: the cells behind every command, refusal and warning. Recording it never changes
// what the extraction, the translators or the run produce.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/grid_rows.h"

namespace cpe {

// One cell: grid row index and cell index (as Grid counts them).
struct SheetCell {
  int row = 0;
  int column = 0;
  friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

// "E23" for grid row 22, cell 4.
std::string cell_name(SheetCell cell);

// The cells one value was read from (both of a pair; the next row's E under the comment-next-line
// rule; C when a plain row fell back to it) and its row's label.
struct ValueSource {
  std::vector<SheetCell> cells;
  std::string label;
  friend bool operator==(const ValueSource&, const ValueSource&) = default;
};
using ValueSources = std::vector<ValueSource>;

// "E23 F23 VLAN": the cell names, then the label when there is one.
std::string describe(const ValueSource& source);

// The row's label: the first of its cells A to C that is not empty, cut to its first
// kLongestLabel characters and "..." when it is longer.
inline constexpr std::size_t kLongestLabel = 80;
std::string row_label(const Grid& grid, int row);

// The sources of the values that assign_customer_config gives for the same arguments, one per
// value, in order.
ValueSources customer_config_sources(int start, int end, int increment, const Grid& sheet,
                                     std::span<const int> comment_index);

// The same for assign_customer_config_when_comment_nextline.
ValueSources comment_nextline_sources(int start, int end, int increment, const Grid& sheet,
                                      std::span<const int> comment_index);

// What one translator call added to a section text: value `value` of the list gave the text at
// [begin, end), and these warnings were added to its module's list meanwhile.
struct FragmentTrace {
  std::size_t value = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<std::string> warnings;
  std::optional<std::string> fate = {};  // core/value_fate.h, when the trace asked for fates
};

// What set_section did to a section text, for the fragments it appended.
struct SectionTrace {
  std::vector<FragmentTrace> fragments;
  // The position at which assembly stopped with an index error, if it did; it may lie past the
  // value list's end (the list ran short).
  std::optional<std::size_t> cut_at;
  // Set by the caller: also judge each value's fate (it costs a few trial calls per value).
  bool with_fates = false;
};

}  // namespace cpe
