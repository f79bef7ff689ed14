// A sheet source that reads a page exported as a CSV file, for work without Google access. The
// file is read anew for every grid and delivered in the shape of a Sheets API page (as_sheet_page).
#pragma once

#include <cstddef>
#include <filesystem>

#include "ports/ports.h"

namespace cpe {

// Reading stops after the page's last record; a file whose first records run past this many bytes
// is refused.
inline constexpr std::size_t kMaxSheetFileBytes = std::size_t{64} << 20;

class CsvSheet : public Sheet {
 public:
  explicit CsvSheet(std::filesystem::path path);

  // A file needs no credentials.
  void get_sheet_credentials() override;
  // The file is the page: document id and page name are not used. Throws SheetSourceError
  // naming the file (and the line) when it cannot be read or is not valid CSV in UTF-8.
  Grid read_sheet_grid(const std::string& document_id, const std::string& page) override;

 private:
  std::filesystem::path path_;
};

}  // namespace cpe
