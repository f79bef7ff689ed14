#include "sheets/sheet_source.h"

#include <filesystem>

#include "core/sheet_address.h"
#include "core/text_forms.h"
#include "sheets/csv_sheet.h"
#include "sheets/google_sheet.h"

namespace cpe {

bool is_local_csv(const std::string& address) {
  if (address.size() < 4 || text::lower(address.substr(address.size() - 4)) != ".csv") {
    return false;
  }
  std::error_code error;
  return std::filesystem::is_regular_file(address, error);
}

std::string sheet_document_id(const std::string& address) {
  return names_sheet_file(address) ? address : fix_sheet_address(address);
}

std::unique_ptr<Sheet> open_sheet(const std::string& address, const Settings& settings,
                                  OperatorNotice tell_operator) {
  if (names_sheet_file(address)) return std::make_unique<CsvSheet>(address);
  return std::make_unique<GoogleSheet>(google_sheet_config(settings, std::move(tell_operator)));
}

}  // namespace cpe
