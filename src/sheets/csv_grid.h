// Reading a page exported as CSV (RFC 4180): fields separated by commas, records by LF or CRLF,
// fields in double quotes may hold commas, line breaks and "" for one quote. The text is UTF-8;
// a byte order mark at its start is skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>

#include "core/grid_rows.h"

namespace cpe {

// The records of `text` as rows of field texts, exactly as the file holds them (no trimming),
// the first `max_rows` records with their first `max_columns` fields: reading stops after the
// last record kept, and the fields right of the last column kept are read but not stored. A line
// break inside quotes reads as LF whether the file wrote LF or CRLF. A quote inside an unquoted
// field is taken as text. Throws SheetSourceError naming the line for text that is not UTF-8, a
// quoted field that is never closed, or text after a closing quote, in the part read.
Grid parse_csv(std::string_view text,
               std::size_t max_rows = std::numeric_limits<std::size_t>::max(),
               std::size_t max_columns = std::numeric_limits<std::size_t>::max());

// The same reading, one record at a time: `record` gets each record's fields (it may take them)
// and returns false to stop. No record is kept, so a text of millions of records is read in the
// memory of one. The text read so far is checked as parse_csv checks it, at the end (or where a
// fault stands): a fault is thrown after the records before it were given.
void for_each_csv_record(std::string_view text, const std::function<bool(Row&)>& record,
                         std::size_t max_columns = std::numeric_limits<std::size_t>::max());

// Where the first `records` records of a CSV text end, found over the text's pieces given in
// order, as parse_csv reads records: a line break inside a quoted field does not end one. Lets a
// file be read no further than the records that are kept.
class CsvRecordEnd {
 public:
  explicit CsvRecordEnd(std::size_t records) : wanted_(records) {}
  // How many bytes of `piece` belong to the records wanted when the last of them ends in it
  // (its line break included), else std::string_view::npos.
  std::size_t feed(std::string_view piece);

 private:
  enum class State { field_start, unquoted, quoted, quote_in_quoted };
  std::size_t wanted_;
  std::size_t ended_ = 0;
  std::size_t seen_ = 0;  // bytes fed so far, for the byte order mark
  State state_ = State::field_start;
};

}  // namespace cpe
