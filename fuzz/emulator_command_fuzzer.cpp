// Outside bytes sent as command lines to the router emulator.
#include "fuzz/checks/emulator_command_check.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cpe::fuzz::require_no_finding(cpe::fuzz::check_emulator_commands(cpe::fuzz::as_text(data, size)));
  return 0;
}
