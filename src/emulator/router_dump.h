// The answer to "zycli cfgdump romd": the saved configuration as the router's JSON dump. Besides
// what the command line set, it holds what a real dump holds and what the export must clean or
// keep: Wi-Fi network names and keys ("WiFi" / "SSID", "AccessPoint" / "Security"), login groups
// ("X_ZYXEL_LoginCfg" / "LogGp") whose accounts carry password members at several depths, members
// with those names elsewhere, text outside ASCII, whole and fractional numbers.
#pragma once

#include <string>

#include "emulator/router_config.h"
#include "emulator/router_model.h"

namespace cpe::router {

// UTF-8 JSON text, members in the router's order, characters outside ASCII written as themselves.
std::string romd_dump(const RouterConfig& romd, RouterModel model);

}  // namespace cpe::router
