// A CSV sheet that arrives as text rather than as a file: a sheet piped into the command line
// (`--sheet -`). Standard input can be read only once, so the text is read up front, bounded,
// and served to every grid request.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

#include "ports/ports.h"

namespace cpe {

// The most a sheet on standard input may hold: a page is 200 rows of 7 cells, so a text this
// large is no sheet, and reading on would only fill the memory.
inline constexpr std::size_t kSheetTextMaxBytes = 4 * 1024 * 1024;

// All of `in`, of at most `max_bytes`. Throws SheetSourceError when the stream fails or holds
// more.
std::string read_sheet_text(std::istream& in, std::size_t max_bytes = kSheetTextMaxBytes);

class CsvTextSheet : public Sheet {
 public:
  // `name` says where the text came from in error messages ("standard input").
  CsvTextSheet(std::string text, std::string name);

  void get_sheet_credentials() override {}
  // The text is the page. Throws SheetSourceError naming `name` (and the line) when it is not
  // valid CSV in UTF-8.
  Grid read_sheet_grid(const std::string& document_id, const std::string& page) override;

 private:
  std::string text_;
  std::string name_;
};

}  // namespace cpe
