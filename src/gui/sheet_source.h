// Which sheet a run reads: a local CSV file when the Sheet Address names one (offline work), the
// Google sheet otherwise; and the sheet opened only when the run first needs it.
#pragma once

#include <memory>
#include <string>

#include "gui/window_services.h"
#include "ports/ports.h"

namespace cpe {

// True when `text`, taken as a path, names an existing regular file whose name ends in ".csv"
// (any letter case).
bool names_local_csv_file(const std::string& text);

// An OpenSheetFn that hands a Sheet Address naming a local CSV file to `open_csv` and every
// other address to `open_google`.
OpenSheetFn choose_sheet_source(OpenSheetFn open_csv, OpenSheetFn open_google);

// The sheet of one run, opened by `open` on the run's first use of it, so that the run keeps its
// own order (the device connection first) and a sheet that cannot be opened ends the run like
// any other failure of the sheet reader.
class DeferredSheet : public Sheet {
 public:
  DeferredSheet(OpenSheetFn open, std::string sheet_address_text, Operator& op);

  void get_sheet_credentials() override;
  Grid read_sheet_grid(const std::string& document_id, const std::string& page) override;

 private:
  Sheet& sheet();

  OpenSheetFn open_;
  std::string sheet_address_text_;
  Operator& op_;
  std::unique_ptr<Sheet> sheet_;
};

}  // namespace cpe
