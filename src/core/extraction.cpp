#include "core/extraction.h"

#include <algorithm>
#include <stdexcept>

#include "core/grid.h"
#include "core/text_forms.h"

namespace cpe {
namespace {

void check_range(int start, int increment) {
  if (start < 0) throw std::invalid_argument("row range starts below the first row");
  if (increment < 1) throw std::invalid_argument("row range step must be at least 1");
}

bool is_comment_row(std::span<const int> comment_index, int row) {
  return std::find(comment_index.begin(), comment_index.end(), row) != comment_index.end();
}

}  // namespace

ValueList assign_customer_config(int start, int end, int increment, const Grid& sheet,
                                 std::span<const int> comment_index, std::ostream& console) {
  check_range(start, increment);
  ValueList values;
  for (int i = start; i < end; i += increment) {
    const std::string* value = find_cell(sheet, i, kColumnE);
    if (is_comment_row(comment_index, i)) {
      if (const std::string* comment = find_cell(sheet, i, kColumnF); value && comment) {
        values.emplace_back(*value, *comment);
        continue;
      }
      console << (i + 1) << " was in comment index and produced an error or is empty\n";
      if (value) {
        values.emplace_back(*value, std::string());
      } else {
        console << "GEEEZUS\n";
        values.emplace_back(std::string(), std::string());
      }
    } else if (value) {
      values.emplace_back(*value);
    } else {
      console << "WARNING: Customer field is \n";
      values.emplace_back(std::string());
    }
  }
  return values;
}

ValueList assign_customer_config_when_comment_nextline(int start, int end, int increment,
                                                       const Grid& sheet,
                                                       std::span<const int> comment_index) {
  check_range(start, increment);
  ValueList values;
  for (int i = start; i < end; i += increment) {
    if (is_comment_row(comment_index, i)) {
      // A comment row without its own column E reads as empty text rather than failing the run.
      values.emplace_back(cell_text(sheet, i, kColumnE), cell_text(sheet, i + 1, kColumnE));
    } else if (const std::string* value = find_cell(sheet, i, kColumnE)) {
      values.emplace_back(*value);
    } else {
      values.emplace_back(cell_text(sheet, i, kColumnC));
    }
  }
  return values;
}

std::string clean_hostname(std::string_view hostname) {
  std::string out(hostname);
  constexpr std::string_view kBrand = "Zyxel";
  for (auto at = out.find(kBrand); at != std::string::npos; at = out.find(kBrand, at)) {
    out.erase(at, kBrand.size());
  }
  return text::without_blanks(out);
}

}  // namespace cpe
