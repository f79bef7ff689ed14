// Outside bytes through a whole preview run: choice byte, CSV sheet, emulator.
#include "fuzz/checks/preview_run_check.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cpe::fuzz::require_no_finding(cpe::fuzz::check_preview_run_input(cpe::fuzz::as_text(data, size)));
  return 0;
}
