// Outside bytes taken as the router's answer to "cfg wan get".
#include "fuzz/checks/wan_table_check.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cpe::fuzz::require_no_finding(cpe::fuzz::check_wan_table(cpe::fuzz::as_text(data, size)));
  return 0;
}
