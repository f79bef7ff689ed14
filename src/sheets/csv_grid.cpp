#include "sheets/csv_grid.h"

#include <algorithm>
#include <string>

#include "sheets/sheet_errors.h"
#include "core/utf8.h"

namespace cpe {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t line_at(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

}  // namespace

Grid parse_csv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (const auto bad = first_invalid_utf8(text)) {
    throw SheetSourceError("line " + std::to_string(line_at(text, *bad)) +
                           ": the text is not valid UTF-8 (save the sheet as CSV in UTF-8)");
  }

  Grid rows;
  Row row;
  std::string field;
  std::size_t line = 1;
  std::size_t i = 0;
  const auto end_record = [&] {
    row.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row.clear();
  };
  while (i < text.size()) {
    // At the start of a field.
    if (text[i] == '"') {
      const std::size_t opened_at = line;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          throw SheetSourceError("line " + std::to_string(opened_at) +
                                 ": a quoted field starts here and is never closed");
        }
        const char c = text[i];
        if (c == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
          ++i;
          continue;  // the LF that follows is kept
        }
        if (c == '\n') ++line;
        field += c;
        ++i;
      }
      if (i < text.size() && text[i] != ',' && text[i] != '\n' &&
          !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        throw SheetSourceError("line " + std::to_string(line) +
                               ": text after the closing quote of a field (a quote inside a "
                               "quoted field is written \"\")");
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
             !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        field += text[i];
        ++i;
      }
    }
    // At the end of a field.
    if (i >= text.size()) {
      end_record();
      break;
    }
    if (text[i] == ',') {
      row.push_back(std::move(field));
      field.clear();
      ++i;
      if (i >= text.size()) end_record();  // "a," ends with an empty last field
      continue;
    }
    i += text[i] == '\r' ? 2 : 1;
    ++line;
    end_record();
  }
  return rows;
}

}  // namespace cpe
