#include "core/provenance.h"

#include <algorithm>

#include "core/grid.h"
#include "core/utf8.h"

namespace cpe {
namespace {

bool is_comment_row(std::span<const int> comment_index, int row) {
  return std::find(comment_index.begin(), comment_index.end(), row) != comment_index.end();
}

}  // namespace

std::string cell_name(SheetCell cell) {
  return std::string(1, static_cast<char>('A' + cell.column)) + std::to_string(cell.row + 1);
}

std::string describe(const ValueSource& source) {
  std::string text;
  for (const SheetCell& cell : source.cells) {
    if (!text.empty()) text += ' ';
    text += cell_name(cell);
  }
  if (!source.label.empty()) text += "  " + source.label;
  return text;
}

std::string row_label(const Grid& grid, int row) {
  for (int column = 0; column <= kColumnC; ++column) {
    if (const std::string* text = find_cell(grid, row, column); text && !text->empty()) {
      // A label is for a person to find the row by: a long cell is not repeated whole under
      // every command it stands behind.
      if (utf8_length(*text) <= kLongestLabel) return *text;
      return std::string(first_characters(*text, kLongestLabel)) + "...";
    }
  }
  return {};
}

ValueSources customer_config_sources(int start, int end, int increment, const Grid& sheet,
                                     std::span<const int> comment_index) {
  ValueSources sources;
  for (int i = start; increment > 0 && i < end; i += increment) {
    ValueSource source{{{i, kColumnE}}, row_label(sheet, i)};
    if (is_comment_row(comment_index, i)) source.cells.push_back({i, kColumnF});
    sources.push_back(std::move(source));
  }
  return sources;
}

ValueSources comment_nextline_sources(int start, int end, int increment, const Grid& sheet,
                                      std::span<const int> comment_index) {
  ValueSources sources;
  for (int i = start; increment > 0 && i < end; i += increment) {
    ValueSource source{{}, row_label(sheet, i)};
    if (is_comment_row(comment_index, i)) {
      source.cells = {{i, kColumnE}, {i + 1, kColumnE}};
    } else if (find_cell(sheet, i, kColumnE) != nullptr ||
               find_cell(sheet, i, kColumnC) == nullptr) {
      source.cells = {{i, kColumnE}};
    } else {
      source.cells = {{i, kColumnC}};
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace cpe
