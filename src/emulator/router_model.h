// The router models the emulator can stand in for, as `zyxel-emulator --model` names them: the
// rows of the device table, whose factory traits shape the stand-in's factory configuration.
#pragma once

#include <string_view>

#include "core/models.h"

namespace cpe {

// The model the emulator stands in for: its row of kDeviceProfiles, never null.
using RouterModel = const DeviceProfile*;

// The model named by its short name ("AX7501", as the table spells it) or by the operator's
// device name ("Zyxel AX 7501"), read the way the run shortens it (without "Zyxel" and blanks).
// Null for anything else.
RouterModel parse_router_model(std::string_view name);

}  // namespace cpe
