#include "sheets/sheet_source.h"

#include <filesystem>

#include "core/sheet_address.h"
#include "core/text_forms.h"
#include "sheets/csv_sheet.h"
#include "sheets/google_sheet.h"

namespace cpe {

std::unique_ptr<Sheet> open_sheet(const std::string& address, const Settings& settings,
                                  OperatorNotice tell_operator) {
  if (names_sheet_file(address)) return std::make_unique<CsvSheet>(address);
  return std::make_unique<GoogleSheet>(google_sheet_config(settings, std::move(tell_operator)));
}

}  // namespace cpe
