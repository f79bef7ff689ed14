// Outside bytes taken as the router's ROM-D dump, cleaned and written as the saved file.
#include "fuzz/checks/romd_dump_check.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cpe::fuzz::require_no_finding(cpe::fuzz::check_romd_dump(cpe::fuzz::as_text(data, size)));
  return 0;
}
