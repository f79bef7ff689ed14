#include "sheets/csv_grid.h"

#include <algorithm>
#include <string>

#include "core/utf8.h"
#include "sheets/sheet_errors.h"

namespace cpe {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t line_at(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

}  // namespace

Grid parse_csv(std::string_view text, std::size_t max_rows, std::size_t max_columns) {
  Grid rows;
  if (max_rows == 0) return rows;
  for_each_csv_record(
      text,
      [&rows, max_rows](Row& row) {
        rows.push_back(std::move(row));
        return rows.size() < max_rows;
      },
      max_columns);
  return rows;
}

void for_each_csv_record(std::string_view text, const std::function<bool(Row&)>& record,
                         std::size_t max_columns) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  bool going = true;
  Row row;
  std::string field;
  std::size_t line = 1;
  std::size_t i = 0;
  // Only the text read is checked: what follows the last record kept is never looked at. Text
  // that is not UTF-8 is the first fault named, wherever it stands before the one found.
  const auto check_utf8 = [&](std::size_t read) {
    if (const auto bad = first_invalid_utf8(text.substr(0, read))) {
      throw SheetSourceError("line " + std::to_string(line_at(text, *bad)) +
                             ": the text is not valid UTF-8 (save the sheet as CSV in UTF-8)");
    }
  };
  const auto fail = [&](std::size_t at_line, const std::string& message) {
    check_utf8(i < text.size() ? i + std::max<std::size_t>(1, utf8_sequence_length(text, i)) : i);
    throw SheetSourceError("line " + std::to_string(at_line) + ": " + message);
  };
  // Fields right of the last column kept are read (they may hold quoted line breaks) but not
  // stored.
  const auto end_field = [&] {
    if (row.size() < max_columns) row.push_back(std::move(field));
    field.clear();
  };
  const auto end_record = [&] {
    end_field();
    going = record(row);
    row.clear();
  };
  while (i < text.size() && going) {
    // At the start of a field.
    if (text[i] == '"') {
      const std::size_t opened_at = line;
      ++i;
      for (;;) {
        if (i >= text.size()) fail(opened_at, "a quoted field starts here and is never closed");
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
        fail(line,
             "text after the closing quote of a field (a quote inside a quoted field is written "
             "\"\")");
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
      end_field();
      ++i;
      if (i >= text.size()) end_record();  // "a," ends with an empty last field
      continue;
    }
    i += text[i] == '\r' ? 2 : 1;
    ++line;
    end_record();
  }
  check_utf8(i);
}

std::size_t CsvRecordEnd::feed(std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i, ++seen_) {
    const char c = piece[i];
    // parse_csv skips a byte order mark at the start: it does not make the first field unquoted.
    if (seen_ < kByteOrderMark.size() && state_ == State::field_start &&
        c == kByteOrderMark[seen_]) {
      continue;
    }
    bool record_ended = false;
    switch (state_) {
      case State::field_start:
      case State::unquoted:
        if (c == '"' && state_ == State::field_start) {
          state_ = State::quoted;
        } else if (c == ',') {
          state_ = State::field_start;
        } else if (c == '\n') {
          record_ended = true;
        } else {
          state_ = State::unquoted;
        }
        break;
      case State::quoted:
        if (c == '"') state_ = State::quote_in_quoted;
        break;
      case State::quote_in_quoted:
        if (c == '"') {
          state_ = State::quoted;  // "" is one quote
        } else if (c == ',') {
          state_ = State::field_start;
        } else if (c == '\n') {
          record_ended = true;
        } else {
          state_ = State::unquoted;  // parse_csv refuses it; the record goes on to its line end
        }
        break;
    }
    if (record_ended) {
      state_ = State::field_start;
      if (++ended_ == wanted_) return i + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace cpe
