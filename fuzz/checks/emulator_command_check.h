// The router emulator's command line (RouterEmulator::answer), fed a sequence of commands.
#pragma once

#include <string_view>

#include "fuzz/checks/finding.h"

namespace cpe::fuzz {

// The first byte chooses the router: (byte & 3) % 3 the model (AX 7501, EX 5601-T0, WX 5600),
// byte & 4 accept-all answers, byte & 8 no WAN interfaces at the start. The rest holds the
// commands, one a line (at most kMaxEmulatorCommands), all sent to one emulator. Checks:
// - answer never throws;
// - every answer is exactly "Operation succeeded\n", or "Operation failed: " and a reason ending
//   in a line break that the tool does not take for a normal answer, or the answer of a "get",
//   of the dump or of the reboot;
// - a refused command changes neither the running configuration nor ROM-D, and a save makes
//   ROM-D the running configuration;
// - the answer to a command that is UTF-8 is UTF-8;
// - the dump always reads as the ROM-D dump and the export's cleaning takes it.
Finding check_emulator_commands(std::string_view input);

inline constexpr std::size_t kMaxEmulatorCommands = 64;

}  // namespace cpe::fuzz
