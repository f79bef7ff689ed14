// Builds section texts the way a run does, from a sheet grid and the layout written into a run
// state: extraction of a section's rows, assembly by its translator list, cutting into commands.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/extraction.h"
#include "core/grid_rows.h"
#include "core/layouts.h"
#include "core/run_state.h"
#include "core/section_text.h"

namespace cpe::testing {

// Writes `rows` into `grid` from grid row `start` on, growing the grid when needed.
inline void fill_rows(Grid& grid, int start, std::initializer_list<Row> rows) {
  std::size_t at = static_cast<std::size_t>(start);
  for (const Row& row : rows) {
    if (grid.size() <= at) grid.resize(at + 1);
    grid[at++] = row;
  }
}

// The values of section `prefix`, with the comment rows of `comment_prefix` (the second log range
// takes the first one's).
inline ValueList extract_section(const RunState& state, const Grid& grid, std::string_view prefix,
                                 std::ostream& console, std::string_view comment_prefix = {}) {
  const SectionLayout& layout = state.traversal_dict.at(std::string(prefix));
  const SectionLayout& comments =
      state.traversal_dict.at(std::string(comment_prefix.empty() ? prefix : comment_prefix));
  return assign_customer_config(layout.start, layout.end, 1, grid, comments.comment_rows, console);
}

// The VoIP extraction: the comment-next-line rule.
inline ValueList extract_voip(const RunState& state, const Grid& grid) {
  const SectionLayout& layout = state.traversal_dict.at("voip");
  return assign_customer_config_when_comment_nextline(layout.start, layout.end, 1, grid,
                                                      layout.comment_rows);
}

// Appends the fragments of section `prefix`'s translator list to `section`.
inline std::string assemble(RunState& state, std::string section, const ValueList& values,
                            std::string_view prefix, std::ostream& console) {
  const TranslatorList functions = state.traversal_dict.at(std::string(prefix)).functions;
  return set_section(std::move(section), values, functions, state, console);
}

}  // namespace cpe::testing
