#include "gui/sheet_source.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/text_forms.h"

namespace cpe {

bool names_local_csv_file(const std::string& text) {
  if (text.empty()) return false;
  const std::filesystem::path path(text);
  if (text::lower(path.extension().string()) != ".csv") return false;
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

OpenSheetFn choose_sheet_source(OpenSheetFn open_csv, OpenSheetFn open_google) {
  return [open_csv = std::move(open_csv), open_google = std::move(open_google)](
             const std::string& sheet_address_text, Operator& op) {
    return names_local_csv_file(sheet_address_text) ? open_csv(sheet_address_text, op)
                                                    : open_google(sheet_address_text, op);
  };
}

DeferredSheet::DeferredSheet(OpenSheetFn open, std::string sheet_address_text, Operator& op)
    : open_(std::move(open)), sheet_address_text_(std::move(sheet_address_text)), op_(op) {}

void DeferredSheet::get_sheet_credentials() { sheet().get_sheet_credentials(); }

Grid DeferredSheet::read_sheet_grid(const std::string& document_id, const std::string& page) {
  return sheet().read_sheet_grid(document_id, page);
}

Sheet& DeferredSheet::sheet() {
  if (!sheet_) {
    if (!open_) throw std::runtime_error("No sheet reader is configured in this program");
    sheet_ = open_(sheet_address_text_, op_);
    if (!sheet_) throw std::runtime_error("The sheet reader opened no sheet");
  }
  return *sheet_;
}

}  // namespace cpe
