// Outside bytes read as a sheet page exported as CSV.
#include "fuzz/checks/csv_page_check.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cpe::fuzz::require_no_finding(cpe::fuzz::check_csv_page(cpe::fuzz::as_text(data, size)));
  return 0;
}
